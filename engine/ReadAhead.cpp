/*
 * Moves row reading for several sources onto one background thread. Each added source gets a
 * TStream, which the formatting thread reads like any row source. Meanwhile, the reader thread
 * fills chunks of up to 512 rows of time and value text for the streams in turn. Chunks pass
 * through each stream's filled queue under one mutex and come back through spare for reuse. An
 * exception in a source travels in its chunk and is rethrown once the stream reaches it. Sources
 * are added before Start, and Stop ends the thread and joins it.
 */
#include "engine/ReadAhead.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

// Enough rows a chunk that handing one over costs little per row. A source
// reads ahead by more than the driver's pages usually hold, so that the
// formatting goes on while a page is fetched; the chunks of all sources
// together stay few.
constexpr size_t ChunkRows = 512;
constexpr size_t ChunkBudget = 128;
constexpr size_t MinChunksAhead = 2;
constexpr size_t MaxChunksAhead = 8;

} // namespace

class TReadAhead::TStream final : public TRowSource {
  public:
    TStream(TReadAhead& owner, TRowSource& input) : source(input), owner_(owner) {}

    bool Next() override {
        for (;;) {
            // ends holds two offsets per row, the end of the time and the end of the value, so the
            // row count is half its size.
            if (current && next_ < current->ends.size() / 2) {
                row_ = next_++;
                return true;
            }
            if (current && current->last) {
                // The error comes out only after the last chunk's rows are used. Clearing it makes
                // a following Next answer false.
                if (current->error)
                    std::rethrow_exception(std::exchange(current->error, nullptr));
                return false;
            }
            current = owner_.TakeChunk(*this);
            next_ = 0;
        }
    }

    std::string_view Time() const override {
        // For example, row 1's time runs from ends[1] to ends[2] and its value from ends[2] to
        // ends[3]; row 0's time starts at 0.
        const size_t start = row_ == 0 ? 0 : current->ends[2 * row_ - 1];
        return std::string_view(current->chars).substr(start, current->ends[2 * row_] - start);
    }

    std::string_view Value() const override {
        const size_t start = current->ends[2 * row_];
        return std::string_view(current->chars).substr(start, current->ends[2 * row_ + 1] - start);
    }

    // Used by the reading thread alone once it runs.
    TRowSource& source;
    // Under the owner's lock.
    std::deque<std::unique_ptr<TChunk>> filled;
    std::vector<std::unique_ptr<TChunk>> spare;
    bool ended = false;
    // The formatting thread's own.
    std::unique_ptr<TChunk> current;

  private:
    TReadAhead& owner_;
    size_t next_ = 0;
    size_t row_ = 0;
};

TReadAhead::TReadAhead() = default;

TReadAhead::~TReadAhead() {
    Stop();
}

TRowSource& TReadAhead::Add(TRowSource& source) {
    // Each stream has its own allocation, so the returned reference stays valid as the vector
    // grows.
    streams_.push_back(std::make_unique<TStream>(*this, source));
    return *streams_.back();
}

void TReadAhead::Start() {
    // For example, 4 streams give 128/4 = 32, clamped to 8, while 100 streams give 1, raised to 2.
    chunksAhead_ = std::clamp(ChunkBudget / std::max<size_t>(streams_.size(), 1), MinChunksAhead,
                              MaxChunksAhead);
    thread_ = std::thread([this] { Run(); });
}

void TReadAhead::Stop() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock, so the reader cannot miss the wake-up between its test of stopping_
        // and its wait.
        stopping_ = true;
    }
    readerWake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

std::unique_ptr<TReadAhead::TChunk> TReadAhead::TakeChunk(TStream& stream) {
    std::unique_lock lock(mutex_);
    // Without the reading thread, the wait below would never end.
    if (!thread_.joinable())
        throw std::logic_error("Rows are read ahead before the reading started");
    if (stream.current)
        stream.spare.push_back(std::move(stream.current));
    // wanted_ tells the reader which stream the formatter is blocked on.
    wanted_ = &stream;
    readerWake_.notify_one();
    formatterWake_.wait(lock, [&stream] { return !stream.filled.empty(); });
    wanted_ = nullptr;
    std::unique_ptr<TChunk> chunk = std::move(stream.filled.front());
    stream.filled.pop_front();
    // Taking a chunk frees room in the queue, so the reader may fill again.
    readerWake_.notify_one();
    return chunk;
}

void TReadAhead::Run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!FillOne(lock))
            readerWake_.wait(lock);
    }
}

bool TReadAhead::FillOne(std::unique_lock<std::mutex>& lock) {
    const auto room = [this](const TStream* stream) {
        return stream != nullptr && !stream->ended && stream->filled.size() < chunksAhead_;
    };
    // The stream the formatter waits for comes first; otherwise streams are searched round-robin
    // from turn_.
    TStream* stream = room(wanted_) ? wanted_ : nullptr;
    for (size_t i = 0; stream == nullptr && i < streams_.size(); ++i) {
        TStream* candidate = streams_[(turn_ + i) % streams_.size()].get();
        if (room(candidate)) {
            stream = candidate;
            // turn_ moves past the chosen stream, so the next search starts with the one after it.
            turn_ = (turn_ + i + 1) % streams_.size();
        }
    }
    if (stream == nullptr)
        return false;
    std::unique_ptr<TChunk> chunk;
    if (stream->spare.empty()) {
        chunk = std::make_unique<TChunk>();
    } else {
        chunk = std::move(stream->spare.back());
        stream->spare.pop_back();
    }
    // The lock is released while the source is read, so the formatter can take other chunks
    // meanwhile. While a chunk is being filled, it and its stream's source are used by this thread
    // alone.
    lock.unlock();
    chunk->chars.clear();
    chunk->ends.clear();
    chunk->last = false;
    try {
        while (chunk->ends.size() < 2 * ChunkRows) {
            if (!stream->source.Next()) {
                chunk->last = true;
                break;
            }
            chunk->chars.append(stream->source.Time());
            chunk->ends.push_back(static_cast<uint32_t>(chunk->chars.size()));
            chunk->chars.append(stream->source.Value());
            chunk->ends.push_back(static_cast<uint32_t>(chunk->chars.size()));
        }
    } catch (...) {
        chunk->error = std::current_exception();
        chunk->last = true;
    }
    lock.lock();
    // A stream ends with its last chunk, so room() never chooses it again.
    stream->ended = chunk->last;
    stream->filled.push_back(std::move(chunk));
    formatterWake_.notify_all();
    return true;
}
