// TOskanFileReader: one sequential pass with large reads, one sample allocation per block.
#include "core/datafiles/oskan/TOskanFileReader.h"

#include "core/datafiles/TReadOnlyFile.h"
#include "core/datafiles/oskan/OskanRecord.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kChunkRecords = 128; // about 140 KB per read
// The read buffer is made of 16-bit words, and record i starts at word i * 541. An odd record size
// would leave no whole number of words per record.
static_assert(kRecordSize % 2 == 0);
constexpr std::size_t kRecordWords = kRecordSize / 2;

} // namespace

std::int64_t TOskanFileReader::CountBlocks(const std::filesystem::path& fileName) {
    const TReadOnlyFile file(fileName);
    // Judged by the size alone, without reading a record: 2164 bytes give 2, 2165 bytes give -1.
    if (file.Size() % kRecordSize != 0) return -1;
    return file.Size() / kRecordSize;
}

TRecordingSummary TOskanFileReader::Summary(const std::filesystem::path& fileName) {
    const TReadOnlyFile file(fileName);
    TRecordingSummary summary;
    summary.Format = "Oskan";
    // Rounds down where CountBlocks refuses: a file of 2165 bytes is shown here with 2 sweeps.
    summary.Sweeps = file.Size() / kRecordSize;
    summary.Description = "File contains " + std::to_string(summary.Sweeps) + " blocks";
    return summary;
}

TFileSurvey TOskanFileReader::Survey(const std::filesystem::path& fileName) {
    const TReadOnlyFile file(fileName);
    TFileSurvey survey;
    survey.Blocks = file.Size() / kRecordSize;
    survey.TrailingBytes = file.Size() % kRecordSize;
    // Counts the samples of whole records only; what a cut-off record still holds appears just in
    // TrailingBytes and Fault.
    survey.Samples = survey.Blocks * kRecordSamples;
    if (survey.TrailingBytes != 0)
        survey.Fault = "the size " + std::to_string(file.Size()) + " is not a multiple of " +
                       std::to_string(kRecordSize) + " bytes";
    return survey;
}

// The pass shared by ReadBlocks and ForEachBlock. It reads chunks of up to 128 records into one
// buffer that the next chunk overwrites, so onRecord must take what it needs from words before it
// returns.
template <typename OnRecord>
void TOskanFileReader::ReadRecords(const std::filesystem::path& fileName, std::int64_t first,
                                   std::int64_t last, std::int64_t& total, OnRecord&& onRecord) {
    TReadOnlyFile file(fileName);
    // Set before the first call of onRecord, because ReadBlocks sizes its list and its slabs from
    // it inside the callback.
    total = file.Size() / kRecordSize;
    // Clamping lets a caller pass INT64_MAX for "to the end". A range that is empty or lies wholly
    // outside the file then ends quietly at the check below, and the seek offset stays within the
    // file.
    last = std::min(last, total);
    first = std::max<std::int64_t>(first, 0);
    if (first >= last) return;
    if (first > 0) file.Seek(first * kRecordSize);
    ::posix_fadvise(file.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    // Whole records as 16-bit words, so that the samples are copied from the buffer as they stand.
    std::vector<std::int16_t> buffer(kChunkRecords * kRecordWords);
    std::int64_t record = first;
    while (record < last) {
        // The last chunk is only as long as the range needs: 300 records are read as 128, 128 and
        // 44.
        const std::int64_t want = std::min<std::int64_t>(kChunkRecords, last - record);
        const std::size_t got =
            file.ReadFully(buffer.data(), static_cast<std::size_t>(want) * kRecordSize);
        // After a short read the complete records are still handed on before the error is raised:
        // 1500 bytes hold one whole record.
        const std::int64_t whole = static_cast<std::int64_t>(got / kRecordSize);
        for (std::int64_t i = 0; i < whole; ++i, ++record) {
            RunForRecord(fileName, record,
                         [&] { onRecord(buffer.data() + i * kRecordWords, record); });
        }
        // The range was clamped to the size found on opening, so too few bytes here means the file
        // no longer delivers that size. By now record is the index of the first incomplete one,
        // and + 1 makes the number count from 1.
        if (whole < want)
            throw EDataFileError(fileName, record + 1, "the file ended inside the record");
    }
}

void TOskanFileReader::ReadBlocks(const std::filesystem::path& fileName, TBlockList& list) {
    // The old blocks go before the file is opened, so they are lost even when opening it fails.
    list.clear();
    std::int64_t total = 0;
    std::unique_ptr<TSampleDealer> dealer; // the samples of all blocks in a few slabs
    ReadRecords(fileName, 0, INT64_MAX, total, [&](const std::int16_t* words, std::int64_t) {
        // The dealer waits for the first record because total is known only once ReadRecords has
        // opened the file. Three records ask for 3 * 501 = 1503 samples; a file without a whole
        // record creates no dealer.
        if (!dealer) {
            list.reserve(static_cast<std::size_t>(total));
            dealer = std::make_unique<TSampleDealer>(total * kRecordSamples);
        }
        // Added before it is decoded, so if a record fails, the list keeps the earlier blocks and
        // this incomplete one at its end.
        list.push_back(std::make_unique<TBlock>());
        DecodeOskanWords(words, *list.back(), m_TimeSeparator, dealer.get());
    });
}

void TOskanFileReader::ForEachBlock(const std::filesystem::path& fileName, std::int64_t first,
                                    std::int64_t last, const TBlockVisit& visit) {
    TBlock block;
    std::int64_t total = 0;
    ReadRecords(fileName, first, last, total, [&](const std::int16_t* words, std::int64_t index) {
        // The block keeps its storage from one record to the next.
        DecodeOskanWords(words, block, m_TimeSeparator);
        // The visitor sees the same block object each time, and the next record overwrites it;
        // whatever must last has to be copied. The index counts from the start of the file, not
        // from first.
        visit(index, block);
    });
}
