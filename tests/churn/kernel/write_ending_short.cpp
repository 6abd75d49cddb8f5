// Does a write(2) whose source page is not yet mapped show readers a size that is
// not where the writer's lines end? The writer's source is a private mapping of a
// file of 64-byte lines, starting 16 bytes into its first page (as a malloc'd buffer
// does); only that first page is touched before the write.
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
static const char* path; static const char* src_path; static volatile int done;
static long odd_stat, odd_end, reads, writes;
static size_t N = 64 * 1000;
static void* writer(void* arg) {
    (void)arg;
    int sfd = open(src_path, O_RDONLY);
    while (!done) {
        char* m = static_cast<char*>(mmap(nullptr, N + 4096, PROT_READ, MAP_PRIVATE, sfd, 0));
        volatile char c = m[0]; (void)c;  // only the first page is mapped
        int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (write(fd, m + 16, N) != (ssize_t)N) perror("write");
        close(fd);
        munmap(m, N + 4096);
        writes++;
    }
    return 0;
}
static void* reader(void* arg) {
    (void)arg;
    char* buf = static_cast<char*>(malloc(384 * 1024));
    memset(buf, 0, 384 * 1024);
    while (!done) {
        int fd = open(path, O_RDONLY);
        if (fd < 0) continue;
        struct stat st; fstat(fd, &st);
        if (st.st_size % 64) { if (__atomic_add_fetch(&odd_stat, 1, __ATOMIC_RELAXED) < 4) fprintf(stderr, "size at open %ld\n", (long)st.st_size); }
        off_t at = 0; ssize_t got;
        while ((got = read(fd, buf, 256 * 1024)) > 0) at += got;
        if (at % 64) { if (__atomic_add_fetch(&odd_end, 1, __ATOMIC_RELAXED) < 4) fprintf(stderr, "read ended at %ld (4096 - %ld)\n", (long)at, 4096 - (long)(at % 4096)); }
        __atomic_add_fetch(&reads, 1, __ATOMIC_RELAXED);
        close(fd);
    }
    return 0;
}
int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: %s FILE SOURCE SECONDS READERS (both on the file system to try)\n", argv[0]);
        return 2;
    }
    path = argv[1]; src_path = argv[2]; int seconds = atoi(argv[3]); int nreaders = atoi(argv[4]);
    // The source: 64-byte lines, the first starting 16 bytes into the file.
    FILE* s = fopen(src_path, "w"); fprintf(s, "%015d\n", 0);
    for (size_t i = 0; i < N / 64 + 64; ++i) fprintf(s, "%062zu\n", i);
    fclose(s);
    pthread_t t[65]; pthread_create(&t[0], 0, writer, 0);
    for (int i = 1; i <= nreaders; ++i) pthread_create(&t[i], 0, reader, 0);
    sleep(seconds); done = 1;
    for (int i = 0; i <= nreaders; ++i) pthread_join(t[i], 0);
    printf("writes %ld, reads %ld, odd sizes at open %ld, reads ending off a line %ld\n", writes, reads, odd_stat, odd_end);
}
