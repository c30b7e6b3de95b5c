// mkimage: writes a firmware image file for the unit (64-byte header, then the payload).
//
//   mkimage --area A --revision R --date YYMMDD (--payload FILE | --size N [--fill BYTE]) -o OUT
//   mkimage info FILE   (what an image holds; see ImageInfo.h)
//
// Without --fill a generated payload is a fixed byte pattern, so builds are reproducible.
// Built and installed as unit6210-mkimage.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "ImageInfo.h"
#include "core/OutputFile.h"
#include "updater_version.h"
#include "vxi11/firmware_image.h"

namespace {

// Turns command-line options into one image file in a single pass: the options are parsed and
// checked, the whole payload is gathered in memory, Build puts the header in front of it, and the
// result is written. The output is touched only in the last step, so a refused option or payload
// leaves an existing file as it was. Errors on this path go through Fail and end with exit code 2,
// while info returns its own codes. The payload limit leaves room for the 64-byte header: 16777216
// - 64 = 16777152 bytes.
constexpr long kMaxPayloadBytes = 16L * 1024 * 1024 - 64;

int Fail(const std::string& message) {
  std::fprintf(stderr, "unit6210-mkimage: %s\n", message.c_str());
  std::fprintf(stderr,
               "usage: unit6210-mkimage --area -1|100|101 --revision R --date YYMMDD "
               "(--payload FILE | --size N [--fill BYTE]) -o OUT\n"
               "       unit6210-mkimage info FILE\n");
  return 2;
}

int PrintHelp() {
  std::printf(
      "usage: unit6210-mkimage --area A --revision R --date YYMMDD\n"
      "                        (--payload FILE | --size N [--fill BYTE]) -o OUT\n"
      "       unit6210-mkimage info FILE\n"
      "       unit6210-mkimage --help | --version\n"
      "\n"
      "Writes a firmware image file for the model 6210 unit: a 64-byte header (area,\n"
      "payload length, CRC-32 of the payload, revision, firmware date), then the payload.\n"
      "info shows what FILE holds (area, revision, date, size, CRC-32) or what is wrong\n"
      "with it, as update6210 --check-files does; it fails when the image is not whole.\n"
      "  --area A         flash area: -1 boot sector, 100 factory code, 101 user program\n"
      "  --revision R     revision text, for example 00.07\n"
      "  --date YYMMDD    firmware date, for example 180831\n"
      "  --payload FILE   payload read from FILE (at most %ld bytes)\n"
      "  --size N         a generated payload of N bytes, in a fixed pattern\n"
      "  --fill BYTE      with --size: every byte BYTE (0-255) instead\n"
      "  -o, --output OUT the image file to write\n",
      kMaxPayloadBytes);
  return 0;
}

// Base 0 lets strtol read "0x10" as 16 and "010" as 8. Empty text is refused first, since strtol
// would return 0 with end on the terminator and pass for a number. A number too big for long is
// clamped and then fails the range check. out is overwritten even on failure, so callers must stop
// on false.
bool ToNumber(const std::string& text, long low, long high, long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtol(text.c_str(), &end, 0);
  return *end == '\0' && out >= low && out <= high;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "info") return ShowImageInfo(argc - 2, argv + 2);
  std::string revision, date, payloadPath, output;
  // -1 means "not given" for size and fill, whose options refuse negative numbers. Area can really
  // be -1, so it needs haveArea.
  long area = 0, size = -1, fill = -1;
  bool haveArea = false;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--help" || name == "-h") return PrintHelp();
    if (name == "--version") {
      std::printf("unit6210-mkimage %s\n", kUpdaterVersion);
      return 0;
    }
    if (i + 1 >= argc) return Fail("missing value for " + name);
    // The next word is taken whatever it looks like, which lets "--area -1" work. A repeated
    // option keeps its last value.
    const std::string value = argv[++i];
    if (name == "--area") {
      if (!ToNumber(value, -1, 101, area)) return Fail("bad area " + value);
      haveArea = true;
    } else if (name == "--revision") {
      revision = value;
    } else if (name == "--date") {
      date = value;
    } else if (name == "--payload") {
      payloadPath = value;
    } else if (name == "--size") {
      if (!ToNumber(value, 0, kMaxPayloadBytes, size)) return Fail("bad size " + value);
    } else if (name == "--fill") {
      if (!ToNumber(value, 0, 255, fill)) return Fail("bad fill byte " + value);
    } else if (name == "-o" || name == "--output") {
      output = value;
    } else {
      return Fail("unknown option " + name);
    }
  }
  if (!haveArea || revision.empty() || date.empty() || output.empty()) {
    return Fail("--area, --revision, --date and -o are needed");
  }
  // The two sides are equal when both sources are given or neither is. "--size 0" counts as given
  // and makes an empty payload.
  if (payloadPath.empty() == (size < 0)) return Fail("give either --payload or --size");

  vxi11::Bytes payload;
  if (!payloadPath.empty()) {
    std::ifstream in(payloadPath, std::ios::binary);
    if (!in) return Fail("cannot read " + payloadPath);
    payload.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (static_cast<long>(payload.size()) > kMaxPayloadBytes) return Fail("payload too large");
  } else {
    payload.resize(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < payload.size(); ++i) {
      // Without a fill the bytes run 7, 38, 69 and so on; at i = 9, 286 wraps to 30. The pattern
      // repeats every 256 bytes.
      payload[i] = static_cast<std::uint8_t>(fill >= 0 ? fill : (i * 31 + 7) & 0xff);
    }
  }
  const auto image = vxi11::image::Build(static_cast<std::int32_t>(area), revision, date, payload);
  if (!image) return Fail("area, revision or date does not fit the image header");
  std::string problem;
  // The explicit length keeps zero bytes in the image from ending the string early.
  if (!WriteOutputFile(output,
                       std::string(reinterpret_cast<const char*>(image->data()), image->size()),
                       problem))
    return Fail("cannot write " + output + ": " + problem);
  return 0;
}
