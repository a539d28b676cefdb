/*
 * Forks a child that holds one file by descriptor, one folder as its working directory and one
 * file by its mapping alone. One pipe brings a byte from the child once all three are in place;
 * the other keeps it alive until the destructor closes the write end. Check ready() before relying
 * on pid().
 */
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace lumetry::testing {

// A real process that keeps one file open, works in a folder and maps a file
// whose descriptor it has closed, until the test lets it go.
class FileHolder {
public:
    FileHolder(const std::string& openFile, const std::string& workFolder, const std::string& mappedFile)
    {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const int open = ::open(openFile.c_str(), O_RDONLY);
            const int mapped = ::open(mappedFile.c_str(), O_RDONLY);
            void* map = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, mapped, 0);
            ::close(mapped);
            if (open < 0 || map == MAP_FAILED || ::chdir(workFolder.c_str()) != 0) ::_exit(1);
            char c = 1;
            if (::write(ready[1], &c, 1) != 1) ::_exit(1);
            // No byte is sent on this pipe: the read blocks until the parent closes its end, then
            // gives 0.
            while (::read(release[0], &c, 1) > 0) {}
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char c = 0;
        // A child that fails its setup exits without writing, so this read meets end of file and
        // ready_ stays false.
        ready_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
    }
    ~FileHolder()
    {
        // Closing must come before waiting, since end of file is what lets the child exit.
        if (release_ >= 0) ::close(release_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;

    bool ready() const { return ready_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool ready_ = false;
};

}  // namespace lumetry::testing
