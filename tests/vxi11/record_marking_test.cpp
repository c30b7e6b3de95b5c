/*
 * Exercises record marking over a connected socket pair: a record travels as fragments, each
 * behind a four-byte mark whose top bit means last and whose other 31 bits give the length. Tests
 * write through the library and inspect raw bytes, or send hand-made bytes from a_ and read them
 * at b_. They cover joining, size limits, buffer growth, time-outs, stopping and a closed peer.
 * Large writes run in a second thread, since a full socket buffer could block the writer until
 * someone reads.
 */
#include "vxi11/record_marking.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TestSockets.h"

namespace vxi11::rm {
namespace {

class RecordMarking : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testnet::ConnectedPair(a_, b_)); }
  void sendRaw(const Bytes& bytes) { ASSERT_TRUE(testnet::SendAll(a_.get(), bytes)); }
  IoStatus read(Bytes& out, std::size_t max = 1024, int timeoutMs = 2000) {
    return ReadRecord(b_.get(), out, max, net::DeadlineIn(timeoutMs));
  }
  net::Socket a_;
  net::Socket b_;
};

TEST_F(RecordMarking, ARecordWrittenInSeveralFragmentsReadsBackWhole) {
  Bytes record(1000);
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<std::uint8_t>(i);
  ASSERT_EQ(WriteRecord(a_.get(), record, net::DeadlineIn(2000), 300), IoStatus::Ok);
  // 1000 bytes in pieces of 300 give fragments of 300, 300, 300 and 100, hence four marks of four
  // bytes. The first mark is peeked at, not consumed, because the read below needs it.
  Bytes raw(1000 + 4 * 4);
  // The first fragment is 300 bytes and not the last.
  ASSERT_TRUE(testnet::ReceiveExactly(b_.get(), raw.data(), 4, true));
  EXPECT_EQ(raw[0], 0x00);
  EXPECT_EQ(raw[3], 44);  // 300 = 0x12C
  Bytes back;
  ASSERT_EQ(read(back), IoStatus::Ok);
  EXPECT_EQ(back, record);
}

TEST_F(RecordMarking, PartsGoOutAsOneRecordWithOneMark) {
  const Bytes a = {'a', 'b'};
  const Bytes b(5000, 'c');
  // A null part of length zero adds nothing: 2 + 0 + 5000 = 5002, which the mark carries as
  // 0x138A.
  const Part parts[] = {{a.data(), a.size()}, {nullptr, 0}, {b.data(), b.size()}};
  std::thread writer([&] {
    EXPECT_EQ(WriteRecordParts(a_.get(), parts, 3, net::DeadlineIn(2000)), IoStatus::Ok);
  });
  std::uint8_t mark[4];
  ASSERT_TRUE(testnet::ReceiveExactly(b_.get(), mark, 4, true));
  EXPECT_EQ(mark[0], 0x80);
  EXPECT_EQ((mark[2] << 8) | mark[3], 5002);
  Bytes back;
  EXPECT_EQ(read(back, 8192), IoStatus::Ok);
  writer.join();
  Bytes joined = a;
  joined.insert(joined.end(), b.begin(), b.end());
  EXPECT_EQ(back, joined);
}

TEST_F(RecordMarking, ReaderKeepsBytesPastARecordForTheNext) {
  // Two short records and a long one that outgrows the reader's buffer, in one write.
  Bytes stream = {0x80, 0, 0, 2, 'x', 'y', 0x80, 0, 0, 1, 'z'};
  Bytes big(10000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
  stream.insert(stream.end(), {0x80, 0x00, 0x27, 0x10});  // 10000
  stream.insert(stream.end(), big.begin(), big.end());
  sendRaw(stream);
  // One reader must serve the three reads, because bytes already taken off the socket for later
  // records are held in it.
  RecordReader reader;
  Bytes back;
  ASSERT_EQ(reader.read(b_.get(), back, 20000, net::DeadlineIn(2000)), IoStatus::Ok);
  EXPECT_EQ(back, (Bytes{'x', 'y'}));
  EXPECT_TRUE(reader.buffered());
  ASSERT_EQ(reader.read(b_.get(), back, 20000, net::DeadlineIn(2000)), IoStatus::Ok);
  EXPECT_EQ(back, (Bytes{'z'}));
  ASSERT_EQ(reader.read(b_.get(), back, 20000, net::DeadlineIn(2000)), IoStatus::Ok);
  EXPECT_EQ(back, big);
  EXPECT_FALSE(reader.buffered());
}

TEST_F(RecordMarking, EmptyRecordIsOneLastFragment) {
  ASSERT_EQ(WriteRecord(a_.get(), Bytes{}, net::DeadlineIn(1000)), IoStatus::Ok);
  // Starts non-empty, so the read has to clear old content.
  Bytes back = {9};
  ASSERT_EQ(read(back), IoStatus::Ok);
  EXPECT_TRUE(back.empty());
}

TEST_F(RecordMarking, PartialWritesAreJoined) {
  // The first mark arrives in two halves, and the second chunk ends inside the payload. Two
  // fragments result: "ab", not last, then "c", last.
  std::thread writer([this] {
    sendRaw({0x00, 0x00});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sendRaw({0x00, 0x02, 'a'});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sendRaw({'b', 0x80, 0x00, 0x00, 0x01, 'c'});
  });
  Bytes back;
  EXPECT_EQ(read(back), IoStatus::Ok);
  writer.join();
  EXPECT_EQ(back, (Bytes{'a', 'b', 'c'}));
}

TEST_F(RecordMarking, OversizedRecordIsRefusedBeforeItsBytesArrive) {
  sendRaw({0x80, 0x00, 0x10, 0x00});  // announces 4096 bytes, sends none
  Bytes back;
  EXPECT_EQ(read(back, 1024), IoStatus::TooLarge);
  // The announced length must not be used to reserve memory before it is checked.
  EXPECT_LE(back.capacity(), 1024u);

  // The refusal above consumed a mark with no payload behind it, so the stream stands at a fresh
  // mark. Here each fragment fits alone, and the sum of 1536 is what breaks the limit.
  sendRaw({0x00, 0x00, 0x03, 0x00});  // two fragments, 768 + 768 > 1024
  sendRaw(Bytes(768, 1));
  sendRaw({0x80, 0x00, 0x03, 0x00});
  EXPECT_EQ(read(back, 1024), IoStatus::TooLarge);
}

TEST_F(RecordMarking, RoomGrowsWithTheBytesThatArriveNotWithTheAnnouncedLength) {
  // 1 MiB announced, 10 bytes sent.
  sendRaw({0x80, 0x10, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  RecordReader reader;
  Bytes room;
  std::size_t length = 0;
  // The limit is 2 MiB, so the announced 1 MiB is allowed and the read ends by time-out. It has
  // taken the 14 bytes off the socket, which lets the next record start at a mark.
  EXPECT_EQ(reader.readInto(b_.get(), room, length, 2u << 20, net::DeadlineIn(100)),
            IoStatus::Timeout);
  EXPECT_LE(room.capacity(), 8192u);

  // A whole large record still arrives whole, in a room that grew with it.
  Bytes record(300000);
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<std::uint8_t>(i * 13);
  std::thread writer([&] { WriteRecord(a_.get(), record, net::DeadlineIn(2000)); });
  Bytes back;
  EXPECT_EQ(ReadRecord(b_.get(), back, 1u << 20, net::DeadlineIn(2000)), IoStatus::Ok);
  writer.join();
  EXPECT_EQ(back, record);
}

TEST_F(RecordMarking, CutRecordTimeOutAndEndOfStreamAreDistinct) {
  Bytes back;
  // Nothing was sent yet. The second time-out comes with two of eight bytes received, and the last
  // read meets the end of the stream.
  EXPECT_EQ(read(back, 1024, 50), IoStatus::Timeout);
  sendRaw({0x80, 0x00, 0x00, 0x08, 'a', 'b'});
  EXPECT_EQ(read(back, 1024, 50), IoStatus::Timeout);
  a_.reset();
  EXPECT_EQ(read(back, 1024, 1000), IoStatus::Closed);
}

TEST_F(RecordMarking, AStopFlagEndsAReadThatWaitsForTheRestOfARecord) {
  sendRaw({0x80, 0x00, 0x00, 0x08, 'a'});
  StopFlag stop{false};
  RecordReader reader;
  reader.stopWhen(&stop);
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
  });
  const auto start = std::chrono::steady_clock::now();
  Bytes back;
  EXPECT_EQ(reader.read(b_.get(), back, 1024, net::DeadlineIn(5000)), IoStatus::Closed);
  // Well below the 5000 ms deadline, so the flag ended the read and not the clock.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  stopper.join();
}

TEST_F(RecordMarking, WritingToAClosedPeerReportsClosedWithoutSignal) {
  b_.reset();
  // The first record may still leave before the peer's reset arrives; a later one cannot.
  IoStatus status = IoStatus::Ok;
  // Up to 50 tries with 10 ms between them give the reset about half a second to arrive. A raised
  // SIGPIPE would by default end the whole test process.
  for (int i = 0; i < 50 && status == IoStatus::Ok; ++i) {
    status = WriteRecord(a_.get(), Bytes(16, 0), net::DeadlineIn(1000));
    if (status == IoStatus::Ok) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(status, IoStatus::Closed);
}

}  // namespace
}  // namespace vxi11::rm
