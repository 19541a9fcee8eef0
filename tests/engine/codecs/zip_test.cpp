/*
 * Checks the ZIP writer and reader against each other, then the limits that the reader keeps on
 * hostile or broken archives. Archives are made by the writer and then changed byte by byte at the
 * offsets that the format fixes. Two caps are tested: one on what an entry may unpack to, given to
 * Read, and one on the directory, given to FromFile before anything is loaded.
 */
#include "engine/codecs/zip.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/text.h"
#include "support/engine_test.h"

namespace torvane {
namespace {

Bytes ArchiveOf(const Bytes& content, ZipWriter::Method method = ZipWriter::Method::Deflate) {
    ZipWriter writer;
    writer.Add("a", content, method);
    return writer.Finish();
}

TEST(Zip, ReadsBackWhatWasWrittenWhateverTheOrderOfAdding) {
    const std::pair<std::string, Bytes> members[] = {
        {"牌/b.txt", ToBytes("hello")}, {"empty", {}}, {"big", Bytes(200'000, 7)}};
    ZipWriter forwards, backwards;
    for (size_t i = 0; i < 3; ++i) {
        forwards.Add(members[i].first, members[i].second);
        backwards.Add(members[2 - i].first, members[2 - i].second);
    }
    EXPECT_EQ(forwards.Finish(), backwards.Finish());

    // Finish has already run once on this writer, so the test also relies on it being repeatable.
    auto reader = ZipReader::FromBytes(forwards.Finish());
    for (const auto& [name, content] : members) {
        ASSERT_NE(reader.Find(name), nullptr) << name;
        EXPECT_EQ(reader.Read(*reader.Find(name), content.size()), content);
    }
    EXPECT_EQ(reader.Find("BIG"), nullptr);
    EXPECT_TRUE(ZipReader::FromBytes(ZipWriter().Finish()).Entries().empty());
}

TEST(Zip, AnEntryNeverPassesItsCapEvenWhenItLiesAboutItsSize) {
    Bytes archive = ArchiveOf(Bytes(1 << 20, 0));
    auto honest = ZipReader::FromBytes(archive);
    // The honest entry states its 1 MiB, which is over the cap of 1000.
    EXPECT_THROW(honest.Read(honest.Entries()[0], 1000), OutputLimitException);

    const Bytes directory{'P', 'K', 1, 2};
    // The unpacked size stands 24 bytes into a directory header, lowest byte first. The entry now
    // claims 10 bytes, which is under the cap, but unpacks to 1,048,576. The reader has to notice
    // while unpacking, and the sink must not have received more than the cap by then.
    const auto claimedSize = std::ranges::search(archive, directory).begin() + 24;
    std::ranges::copy(Bytes{10, 0, 0, 0}, claimedSize);
    auto liar = ZipReader::FromBytes(archive);
    size_t delivered = 0;
    EXPECT_THROW(liar.Read(liar.Entries()[0], 1000, [&](ByteView piece) { delivered += piece.size(); }),
                 InvalidDataException);
    EXPECT_LE(delivered, 1000u);
}

TEST(Zip, ADirectoryOverItsCapIsRefusedBeforeItIsLoaded) {
    const TempFolder folder;
    const std::string archive(AsText(ArchiveOf({})));
    // An end record without a comment is 22 bytes long.
    const std::string endRecord = archive.substr(archive.size() - 22);
    // One directory header takes 46 bytes, plus one for the name "a".
    constexpr uint64_t DirectoryBytes = 46 + 1;
    EXPECT_NO_THROW(ZipReader::FromFile(folder.Write("a.zip", archive), DirectoryBytes));

    // A 64-bit end record with a directory of 4 GiB, and its locator, behind which the short record counts for nothing.
    std::string zip64(56 + 20, '\0');
    // The directory's size is a 64-bit number at offset 40, lowest byte first, so a 1 in byte 44
    // means 2 to the 32nd, or 4 GiB. The locator's offset stays zero, which is where the record
    // starts.
    zip64.replace(0, 4, "PK\6\6").replace(44, 1, "\1").replace(56, 4, "PK\6\7");
    // The first case misses the cap by one byte. In the second, the space from the directory's
    // start to the last end record is 47 + 22 = 69 bytes, although that record still says 47.
    for (const auto& [content, cap] :
         {std::pair(archive, DirectoryBytes - 1), std::pair(archive + endRecord, DirectoryBytes),
          std::pair(zip64 + endRecord, DirectoryBytes)}) {
        EXPECT_RAISES(ZipReader::FromFile(folder.Write("a.zip", content), cap), InvalidDataException, "too long");
    }
}

TEST(Zip, DamageIsAnError) {
    // Stored, not deflated, so that the text can be found in the archive and changed below.
    Bytes archive = ArchiveOf(ToBytes("payload"), ZipWriter::Method::Store);
    EXPECT_THROW(ZipReader::FromBytes({}), InvalidDataException);
    EXPECT_THROW(ZipReader::FromBytes(Bytes(archive.begin(), archive.end() - 10)), InvalidDataException);
    EXPECT_THROW(ZipReader::FromFile("/no/such/archive.zip"), IOException);

    *std::ranges::search(archive, ToBytes("payload")).begin() ^= 1;
    // The structure is still whole, so opening succeeds; the changed bit shows when the content is
    // read and no longer fits its checksum.
    auto reader = ZipReader::FromBytes(archive);
    EXPECT_THROW(reader.Read(reader.Entries()[0], 100), InvalidDataException);
}

}  // namespace
}  // namespace torvane
