// Samples in shared slabs: lists that hold parts of shared storage, the dealer that hands the
// parts out, and the Oskan reader's blocks made that way.
#include "core/model/TSampleDealer.h"
#include "core/datafiles/oskan/OskanRecord.h"
#include "core/datafiles/oskan/TOskanFileReader.h"
#include "core/model/TBlock.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// Storage that tells when it is freed.
class TWatchedStorage : public TSharedStorage {
public:
    explicit TWatchedStorage(bool& freed) : m_Freed(freed) {}
    std::int16_t Items[16] = {};

private:
    ~TWatchedStorage() override { m_Freed = true; }
    bool& m_Freed;
};

} // namespace

TEST(TData, SharedItemsAreTheListsOwnUntilItLetsGo) {
    bool freed = false;
    auto* storage = new TWatchedStorage(freed);
    {
        TData a, b;
        std::int16_t* part = a.UseSharedItems(*storage, storage->Items, 4);
        b.UseSharedItems(*storage, storage->Items + 4, 4);
        storage->Release(); // the maker lets go; the lists still hold it
        std::iota(part, part + 4, 1);
        EXPECT_EQ(a.Count(), 4);
        EXPECT_EQ(a.Capacity(), 4);
        EXPECT_TRUE(a.SharesItems());
        EXPECT_EQ(a.Get(3), 4);
        EXPECT_THROW(a.Get(4), EDataListError);

        // Growing moves the items into storage of the list's own; the neighbour's part is
        // untouched.
        a.Add(5);
        EXPECT_FALSE(a.SharesItems());
        EXPECT_EQ(a.Get(4), 5);
        EXPECT_EQ(a.Get(0), 1);
        EXPECT_EQ(storage->Items[4], 0);

        // Copies are deep and of their own; a moved list takes its share along.
        const TData copy = b;
        EXPECT_FALSE(copy.SharesItems());
        TData moved = std::move(b);
        EXPECT_TRUE(moved.SharesItems());
        EXPECT_FALSE(b.SharesItems());
        EXPECT_EQ(b.Count(), 0);
        EXPECT_FALSE(freed);
        moved.Clear();
        EXPECT_TRUE(freed); // the last holder let go
    }
}

TEST(TSampleDealer, BlocksHoldTheirPartsAloneAndFreeTheSlabsTogether) {
    // Expecting 10 samples: the first slab holds 10, the rest come in slabs of their own.
    TBlockList blocks;
    {
        TSampleDealer dealer(10);
        for (int i = 0; i < 4; ++i) {
            blocks.push_back(std::make_unique<TBlock>());
            std::int16_t* samples = dealer.Deal(*blocks.back(), 4);
            for (int k = 0; k < 4; ++k) samples[k] = static_cast<std::int16_t>(10 * i + k);
        }
        blocks.push_back(std::make_unique<TBlock>());
        dealer.Deal(*blocks.back(), 0); // a block without samples
    }
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(blocks[i]->Count(), 4);
        EXPECT_TRUE(blocks[i]->SharesItems());
        for (int k = 0; k < 4; ++k) EXPECT_EQ(blocks[i]->Get(k), 10 * i + k);
    }
    EXPECT_EQ(blocks[4]->Count(), 0);

    // A copy owns its samples and outlives the blocks it was copied from.
    TBlock copy;
    copy.Assign(*blocks[1]);
    EXPECT_FALSE(copy.SharesItems());
    EXPECT_EQ(copy.Capacity(), 4); // as a run of Add calls reaches
    blocks.clear();
    EXPECT_EQ(copy.Get(3), 13);
}

// The pages of a slab gone serve the next slab of about its size, never two living slabs at once.
TEST(TSampleDealer, TheNextFilesSlabsTakeThePagesOfSlabsGone) {
    constexpr int kSamples = 300000; // a slab of its own, far larger than any test's before
    const auto dealOne = [](TBlock& block, std::int16_t fill) {
        TSampleDealer dealer(kSamples);
        std::int16_t* samples = dealer.Deal(block, kSamples);
        std::fill(samples, samples + kSamples, fill);
        return samples;
    };
    const std::int16_t* first = nullptr;
    {
        TBlock a;
        first = dealOne(a, 1);
    }
    TBlock b, c;
    const std::int16_t* second = dealOne(b, 2);
    const std::int16_t* third = dealOne(c, 3);
    EXPECT_EQ(second, first); // the kept pages
    EXPECT_NE(third, second); // b still holds them
    for (int i : {0, kSamples / 2, kSamples - 1}) {
        EXPECT_EQ(b.Get(i), 2);
        EXPECT_EQ(c.Get(i), 3);
    }
    // A slab far smaller does not take pages it would leave unused.
    const std::int16_t* kept = nullptr;
    {
        TBlock gone;
        kept = dealOne(gone, 4);
    }
    TBlock d;
    TSampleDealer dealer(kSamples / 4);
    EXPECT_NE(dealer.Deal(d, kSamples / 4), kept);
}

TEST(TOskanFileReader, BlocksShareSlabsAndReadAsBefore) {
    TTempDir dir;
    std::vector<TOskanRecord> records(300);
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].Samples[0] = static_cast<std::int16_t>(i);
        records[i].Samples[kRecordSamples - 1] = static_cast<std::int16_t>(-static_cast<int>(i));
    }
    WriteRecords(dir / "s.dat", records);
    TBlockList blocks;
    TOskanFileReader().ReadBlocks(dir / "s.dat", blocks);
    ASSERT_EQ(blocks.size(), 300u);
    // The same as the record decoded into a block of its own.
    std::vector<std::uint8_t> bytes(kRecordSize);
    for (const std::size_t i : {0u, 150u, 299u}) {
        EncodeOskanRecord(records[i], bytes.data());
        TBlock own;
        DecodeOskanRecord(bytes.data(), own);
        EXPECT_TRUE(blocks[i]->SharesItems());
        EXPECT_FALSE(own.SharesItems());
        ASSERT_EQ(blocks[i]->Count(), own.Count());
        EXPECT_EQ(blocks[i]->Capacity(), own.Capacity());
        for (int k = 0; k < own.Count(); ++k) ASSERT_EQ(blocks[i]->Get(k), own.Get(k));
        EXPECT_EQ(blocks[i]->Duration, own.Duration);
        EXPECT_EQ(blocks[i]->Scale, own.Scale);
    }
    // Blocks live on in any order, each with its own samples.
    blocks.erase(blocks.begin(), blocks.begin() + 200);
    EXPECT_EQ(blocks.back()->Get(kRecordSamples - 1), -299);
}
