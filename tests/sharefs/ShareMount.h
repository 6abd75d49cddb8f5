#pragma once

#include <sys/types.h>

#include <string>

namespace pelkin::test {

// How the share stand-in (pelkin-sharefs) serves a tree.
struct ShareOptions {
    long delayMicroseconds = 0;  // waited on every request that would cross a network
    std::string failRead{};      // reads of files whose path holds this fail with EIO
    std::string vanish{};        // entries whose name holds this are listed but not there
};

// The share stand-in mounted read-only over `source` at `mountPoint` (an empty
// folder) for the life of the object, and unmounted when it goes, also when a test
// fails on the way. Mounted() is false (Why() says why) where /dev/fuse or the right
// to mount is missing, so that tests can skip.
class ShareMount {
public:
    ShareMount(const std::string& program, const std::string& source, const std::string& mountPoint,
               const ShareOptions& options);
    ~ShareMount();
    ShareMount(const ShareMount&) = delete;
    ShareMount& operator=(const ShareMount&) = delete;

    bool Mounted() const { return m_bMounted; }
    const std::string& Why() const { return m_strWhy; }
    // Unmounts now (the destructor's work), waiting for the stand-in to end.
    void Unmount();

private:
    void Start(const std::string& program, const std::string& source, const ShareOptions& options);

    std::string m_strMountPoint;
    pid_t m_child = -1;
    bool m_bMounted = false;
    std::string m_strWhy;
};

}  // namespace pelkin::test
