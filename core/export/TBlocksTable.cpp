// TBlocksTable: the bands of a blocks table gathered and formatted on worker threads while the
// calling thread writes their texts in order.
#include "core/export/TBlocksTable.h"

#include "core/base/Errors.h"
#include "core/export/TBlocksTableWork.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

TBlocksTableShape BlocksTableShapeOf(const TBlock& block) {
    return {block.Count(), block.Duration, block.Channel != nullptr};
}

void TExpoListSource::Read(std::int64_t first, std::int64_t last, const TColumnVisit& visit) const {
    for (std::int64_t c = first; c < last; ++c) {
        const TExpoBlock& block = m_List[static_cast<std::size_t>(c)];
        visit(c, block.NumberInBox, block);
    }
}

namespace {

void WriteText(std::ostream& out, const TTableText& text) {
    out.write(text.Bytes.data(), static_cast<std::streamsize>(text.Length));
    if (!out) throw EInOutError("Unable to write the export");
}

void EndLines(const TBlocksTableRun& run, int lines) {
    for (int i = 0; i < lines; ++i)
        if (run.LineDone) run.LineDone();
}

void WriteInOneThread(std::ostream& out, TBlocksTableWork& work, const TBlocksTableRun& run) {
    work.OneBandAtATime();
    TTableText text;
    for (std::int64_t i = 0; i < work.Texts(); ++i) {
        const std::int64_t band = work.BandOfText(i);
        if (band >= 0 && i == work.TextsBefore(band))
            for (std::int64_t t = 0; t < work.Tiles(); ++t) work.Gather(band, t);
        work.MakeText(i, text);
        WriteText(out, text);
        EndLines(run, work.LinesEndedBy(i));
    }
}

// The workers take the next text as soon as its band is gathered and it is not too far ahead of
// the writer, and otherwise a tile of the next band to gather, whose memory is free once the texts
// of the band two before it are written. So the next band is read while the last is formatted
// and written.
class TTableWorkers {
public:
    TTableWorkers(TBlocksTableWork& work, unsigned threads)
        : m_Work(work), m_Window(static_cast<std::int64_t>(threads) + 4),
          m_Gathered(static_cast<std::size_t>(work.Bands()), 0) {
        // A system that gives fewer threads than asked runs the work on those it gave.
        for (unsigned t = 0; t < threads; ++t) {
            try {
                m_Threads.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    bool Started() const { return !m_Threads.empty(); }

    ~TTableWorkers() { Stop(); }

    // The next text in order, waiting for it; rethrows the first failure of a worker. Its room
    // and, after a band's last text, the memory of the band are free again.
    TTableText TakeNext() {
        TTableText text;
        bool bandFree = false;
        {
            std::unique_lock lock(m_Mutex);
            m_WriterWake.wait(
                lock, [&] { return m_Failure || (!m_Done.empty() && m_Done.front().has_value()); });
            if (m_Failure) std::rethrow_exception(m_Failure);
            text = std::move(*m_Done.front());
            m_Done.pop_front();
            ++m_Taken;
            // A band's memory comes free after its last text; otherwise one more text may start.
            bandFree = m_NextBand >= 2 && m_Taken == m_Work.TextsBefore(m_NextBand - 1);
        }
        if (bandFree)
            m_WorkerWake.notify_all();
        else
            m_WorkerWake.notify_one();
        return text;
    }

    // Hands a written text back, so that its memory serves a later one: the texts then take the
    // same few buffers from start to end.
    void Recycle(TTableText&& text) {
        const std::lock_guard lock(m_Mutex);
        m_Spare.push_back(std::move(text));
    }

    void Stop() {
        {
            const std::lock_guard lock(m_Mutex);
            m_Stop = true;
        }
        m_WorkerWake.notify_all();
        m_Threads.clear(); // joins
    }

private:
    bool BandGathered(std::int64_t band) const {
        return band < 0 || m_Gathered[static_cast<std::size_t>(band)] == m_Work.Tiles();
    }
    bool TextReady() const {
        return m_NextText < m_Work.Texts() && m_NextText < m_Taken + m_Window &&
               BandGathered(m_Work.BandOfText(m_NextText));
    }
    bool TileReady() const {
        // The band's memory is that of band - 2, free once its texts are all written.
        return m_NextBand < m_Work.Bands() && m_NextTile < m_Work.Tiles() &&
               (m_NextBand < 2 || m_Taken >= m_Work.TextsBefore(m_NextBand - 1));
    }

    void Work() {
        std::unique_lock lock(m_Mutex);
        TTableText text;
        while (true) {
            m_WorkerWake.wait(lock, [&] {
                return m_Stop || m_Failure || TextReady() || TileReady() ||
                       (m_NextText == m_Work.Texts() && m_NextBand == m_Work.Bands());
            });
            if (m_Stop || m_Failure) return;
            if (TextReady()) {
                const std::int64_t index = m_NextText++;
                const std::size_t slot = static_cast<std::size_t>(index - m_Taken);
                if (m_Done.size() <= slot) m_Done.resize(slot + 1);
                lock.unlock();
                std::exception_ptr failure;
                try {
                    m_Work.MakeText(index, text);
                } catch (...) {
                    failure = std::current_exception();
                }
                lock.lock();
                if (failure) {
                    Fail(failure);
                    return;
                }
                m_Done[static_cast<std::size_t>(index - m_Taken)] = std::move(text);
                if (!m_Spare.empty()) {
                    text = std::move(m_Spare.back());
                    m_Spare.pop_back();
                }
                if (index == m_Taken) m_WriterWake.notify_one();
            } else if (TileReady()) {
                const std::int64_t band = m_NextBand, tile = m_NextTile++;
                if (m_NextTile == m_Work.Tiles()) {
                    ++m_NextBand;
                    m_NextTile = 0;
                }
                lock.unlock();
                std::exception_ptr failure;
                try {
                    m_Work.Gather(band, tile);
                } catch (...) {
                    failure = std::current_exception();
                }
                lock.lock();
                if (failure) {
                    Fail(failure);
                    return;
                }
                if (++m_Gathered[static_cast<std::size_t>(band)] == m_Work.Tiles())
                    m_WorkerWake.notify_all();
            } else {
                return; // nothing is left to claim
            }
        }
    }

    void Fail(std::exception_ptr failure) {
        if (!m_Failure) m_Failure = std::move(failure);
        m_WorkerWake.notify_all();
        m_WriterWake.notify_one();
    }

    TBlocksTableWork& m_Work;
    const std::int64_t m_Window; // texts made ahead of the writer at most
    std::mutex m_Mutex;
    std::condition_variable m_WorkerWake;         // work to claim, or the end
    std::condition_variable m_WriterWake;         // the next text is made, or a failure
    std::deque<std::optional<TTableText>> m_Done; // from the writer's index on
    std::vector<TTableText> m_Spare;              // written texts, for their memory
    std::vector<std::int64_t> m_Gathered;         // tiles gathered per band
    std::int64_t m_NextText = 0, m_Taken = 0;     // texts claimed by workers, taken by the writer
    std::int64_t m_NextBand = 0, m_NextTile = 0;
    std::exception_ptr m_Failure;
    bool m_Stop = false;
    std::vector<std::jthread> m_Threads; // last: joined before the rest goes
};

} // namespace

void WriteBlocksTable(std::ostream& out, const TBlocksTableSource& source,
                      const TBlocksTableShape& shape, const TViewSettings& settings,
                      const TExportOptions& options, const TTextFormat& format,
                      const TBlocksTableRun& run) {
    TBlocksTableWork work(source, shape, settings, options, format, run);
    // Small tables are done before threads would have started.
    constexpr std::int64_t kThreadedCells = 1 << 16;
    if (run.Threads <= 1 || source.Columns() * shape.Count < kThreadedCells) {
        WriteInOneThread(out, work, run);
        return;
    }
    TTableWorkers workers(work, run.Threads);
    if (!workers.Started()) {
        WriteInOneThread(out, work, run);
        return;
    }
    for (std::int64_t i = 0; i < work.Texts(); ++i) {
        TTableText text = workers.TakeNext();
        WriteText(out, text);
        workers.Recycle(std::move(text));
        EndLines(run, work.LinesEndedBy(i));
    }
}
