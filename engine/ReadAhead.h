#pragma once

#include "engine/RowSource.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Reads the rows of a run's data queries on a thread of its own, a chunk of
// rows ahead of the thread that formats them, so that the driver's work and
// the export's own overlap. Once reading starts, each source added (and its
// ODBC statement) is used by the reading thread alone; the rows go over in
// chunks that the two threads hand each other, a few per source at most.
class TReadAhead {
  public:
    TReadAhead();
    TReadAhead(const TReadAhead&) = delete;
    TReadAhead& operator=(const TReadAhead&) = delete;
    ~TReadAhead();

    // The rows of source as the formatting thread reads them; a failure to
    // read comes after the rows read before it.
    TRowSource& Add(TRowSource& source);
    void Start();
    // Waits for the reading thread to end; it ends once the driver call it
    // is in returns.
    void Stop();

  private:
    struct TChunk {
        std::string chars;
        // Where each row's time and value texts end in chars.
        std::vector<uint32_t> ends;
        bool last = false;
        std::exception_ptr error;
    };
    class TStream;

    void Run();
    // Fills a chunk from the source outside the lock; false when nothing is to be read.
    bool FillOne(std::unique_lock<std::mutex>& lock);
    std::unique_ptr<TChunk> TakeChunk(TStream& stream);

    std::vector<std::unique_ptr<TStream>> streams_;
    std::mutex mutex_;
    std::condition_variable readerWake_;
    std::condition_variable formatterWake_;
    bool stopping_ = false;
    size_t turn_ = 0;
    size_t chunksAhead_ = 0;
    // The stream the formatting thread waits for, read first.
    TStream* wanted_ = nullptr;
    std::thread thread_;
};
