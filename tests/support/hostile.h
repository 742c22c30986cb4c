// Helpers for tests of hostile files: the process's peak memory, FIFOs that
// a blocked reader is freed from, and small picture files made by hand.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace kvt::test {

// Peak resident memory of this process in bytes (VmHWM), or -1.
inline int64_t PeakRssBytes() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  return -1;
}

// Starts the peak afresh from what is resident now; false where the kernel
// does not allow it (the memory checks are skipped then).
inline bool ResetPeakRss() {
  std::ofstream f("/proc/self/clear_refs");
  f << "5";
  f.flush();
  return f.good() && PeakRssBytes() >= 0;
}

// A FIFO with nothing at its other end. A loader that opens it blocks; after
// a while the guard opens the other end and closes it again, so the loader
// reads an empty file and the test goes on. Stop() tells whether it had to.
class FifoGuard {
 public:
  explicit FifoGuard(std::string path) : path_(std::move(path)) {
    ::mkfifo(path_.c_str(), 0644);
    thread_ = std::thread([this] { Run(); });
  }
  ~FifoGuard() { Stop(); }
  FifoGuard(const FifoGuard&) = delete;
  FifoGuard& operator=(const FifoGuard&) = delete;
  bool Stop() {
    {
      std::lock_guard<std::mutex> l(m_);
      done_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
    return needed_;
  }
  const std::string& path() const { return path_; }

 private:
  void Run() {
    std::unique_lock<std::mutex> l(m_);
    while (!cv_.wait_for(l, std::chrono::milliseconds(1500), [this] { return done_; })) {
      // Opening the write end without blocking succeeds only while a reader
      // has it open (or is blocked opening it).
      int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        needed_ = true;
        ::close(fd);
      }
    }
  }
  std::string path_;
  std::thread thread_;
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  bool needed_ = false;
};

inline uint32_t Crc32(const std::string& bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

inline void PutBE32(std::string& s, uint32_t v) {
  for (int k = 3; k >= 0; --k) s.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

// One PNG chunk with its CRC; a statedLength other than -1 is written in
// place of the true length.
inline std::string PngChunk(const std::string& type, const std::string& data, int64_t statedLength = -1) {
  std::string c;
  PutBE32(c, static_cast<uint32_t>(statedLength >= 0 ? statedLength : static_cast<int64_t>(data.size())));
  c += type + data;
  PutBE32(c, Crc32(type + data));
  return c;
}

inline std::string PngHeader(uint32_t w, uint32_t h, uint8_t depth = 8, uint8_t colour = 2) {
  std::string d;
  PutBE32(d, w);
  PutBE32(d, h);
  d += static_cast<char>(depth);
  d += static_cast<char>(colour);
  d += std::string(3, '\0');
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", d);
}

// The 44-byte PNG: a 1x1 header, then a text chunk that claims 4096 bytes
// of which the file holds 3 (the decoder used to loop on it for ever,
// warning each time round).
inline std::string TruncatedChunkPng() {
  std::string p = PngHeader(1, 1);
  PutBE32(p, 4096);
  p += "tEXt";
  p += "abc";
  return p;
}

}  // namespace kvt::test
