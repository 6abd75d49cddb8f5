// A read(2) that races a truncation can give NULs where the file held text: the
// truncation clears the rest of the page-cache page it cuts while the read is still
// copying that page, and the read returns the count it measured before the cut.
// Reader threads read a file of 64-byte lines into fresh malloc'd buffers (the pages
// of which the read itself faults in, as a search thread's new buffer); a writer
// keeps writing the file anew and truncating it to whole lines. Reports each read that
// gave a NUL, with where the NULs began in the file and in the reader's memory.
#include <fcntl.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
static const char* path; static volatile int done;
static long reads, nul_reads, off_line, at_memory_page;
static void* writer(void* arg) {
    (void)arg;
    unsigned seed = 7;
    size_t n = 64 * 4096;
    char* b = static_cast<char*>(aligned_alloc(4096, n));
    for (size_t i = 0; i < n; i += 64) { memset(b + i, 'a' + (i / 64) % 26, 63); b[i + 63] = '\n'; }
    while (!done) {
        int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (write(fd, b, n) != (ssize_t)n) perror("write");
        close(fd);
        if (truncate(path, 64 * (rand_r(&seed) % 4096)) != 0) perror("truncate");
    }
    return 0;
}
static void* reader(void* arg) {
    (void)arg;
    while (!done) {
        char* buf = static_cast<char*>(malloc(384 * 1024));  // above the mmap threshold: a fresh mapping, 16 bytes in
        int fd = open(path, O_RDONLY);
        if (fd >= 0) {
            ssize_t got = read(fd, buf, 256 * 1024);
            __atomic_add_fetch(&reads, 1, __ATOMIC_RELAXED);
            char* nul = got > 0 ? static_cast<char*>(memchr(buf, 0, (size_t)got)) : nullptr;
            if (nul) {
                long at = nul - buf;
                __atomic_add_fetch(&nul_reads, 1, __ATOMIC_RELAXED);
                if (at % 64 != 0 && (uintptr_t)nul % 4096 == 0)
                    __atomic_add_fetch(&at_memory_page, 1, __ATOMIC_RELAXED);
                if (at % 64 != 0) {
                    if (__atomic_add_fetch(&off_line, 1, __ATOMIC_RELAXED) <= 5)
                        printf("read of %zd bytes: NULs from file offset %ld (%ld into a line, %ld short of a page),"
                               " memory offset %lu in its page\n", got, at, at % 64, 4096 - at % 4096,
                               (unsigned long)((uintptr_t)nul % 4096));
                }
            }
            close(fd);
        }
        free(buf);
    }
    return 0;
}
int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s FILE SECONDS READERS (FILE on the file system to try)\n", argv[0]);
        return 2;
    }
    path = argv[1]; int seconds = atoi(argv[2]); int nreaders = atoi(argv[3]);
    pthread_t t[65]; pthread_create(&t[0], 0, writer, 0);
    for (int i = 1; i <= nreaders && i < 65; ++i) pthread_create(&t[i], 0, reader, 0);
    sleep(seconds); done = 1;
    for (int i = 0; i <= nreaders && i < 65; ++i) pthread_join(t[i], 0);
    printf("%ld reads, %ld gave NULs, %ld of them from inside a line, %ld of those from the start of a page of the reader's memory\n",
           reads, nul_reads, off_line, at_memory_page);
    return 0;
}
