// A fake update service (or proxy) on 127.0.0.1 for the version-check
// tests: one listening socket that takes one connection at a time, reads
// the request up to its closing zero byte, then sends its reply pieces
// (each on its own) and closes, or holds the connection open until the
// client goes.  `closedport` gives a port where nobody listens.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zm_fake_service {

// A socket bound to 127.0.0.1 on a free port; the port in `port`.
inline int boundloopback(int32_t* port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    *port = ntohs(a.sin_port);
    return fd;
}

inline int32_t closedport() {
    int32_t port = 0;
    close(boundloopback(&port));
    return port;
}

class fakeserver {
public:
    enum mode { reply, hold };
    explicit fakeserver(std::vector<std::string> pieces, mode m = reply) : pieces_(std::move(pieces)), mode_(m) {
        fd_ = boundloopback(&port_);
        listen(fd_, 4);
        thread_ = std::thread([this] { serve(); });
    }
    ~fakeserver() {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    fakeserver(const fakeserver&) = delete;
    fakeserver& operator=(const fakeserver&) = delete;
    int32_t port() const { return port_; }
    // The requests received, one per connection.
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> l(lock_);
        return requests_;
    }

private:
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 20) != 1) continue;
            const int c = accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string request;
            char buffer[4096];
            while (request.empty() || request.back() != '\0') {
                pollfd q{c, POLLIN, 0};
                if (poll(&q, 1, 2000) != 1) break;
                const ssize_t n = recv(c, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, static_cast<size_t>(n));
            }
            {
                std::lock_guard<std::mutex> l(lock_);
                requests_.push_back(request);
            }
            for (const std::string& piece : pieces_) {
                send(c, piece.data(), piece.size(), MSG_NOSIGNAL);
                // Pieces apart, so that the client reads them one by one.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (mode_ == hold) {
                pollfd q{c, POLLIN, 0};
                while (!stop_ && !(poll(&q, 1, 20) == 1 && recv(c, buffer, sizeof buffer, 0) <= 0)) {
                }
            }
            close(c);
        }
    }
    std::vector<std::string> pieces_;
    mode mode_;
    int fd_ = -1;
    int32_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace zm_fake_service
