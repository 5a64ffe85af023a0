// Tests of the list of readers: whatever order the readers' files add them
// in, each format gets the same reader, and no format gets two.
#include "reader.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

namespace {

using fontprep::Format;
using fontprep::Reader;

constexpr std::array console_formats = {Format::psf1, Format::psf2};
constexpr std::array x11_formats = {Format::bdf, Format::pcf};
constexpr std::array text_formats = {Format::yaff, Format::unifont_hex};
const Reader console{"PSF1, PSF2", console_formats, nullptr, nullptr};
const Reader x11{"BDF, PCF", x11_formats, nullptr, nullptr};
const Reader text{"yaff, .hex", text_formats, nullptr, nullptr};

TEST(Readers, OrderOfAddingMattersNot) {
  const std::array<std::array<const Reader*, 3>, 3> orders = {{
      {&console, &x11, &text},
      {&text, &x11, &console},
      {&x11, &text, &console},
  }};
  for (const auto& order : orders) {
    SCOPED_TRACE(order[0]->names);
    fontprep::Readers readers;
    for (const Reader* reader : order) readers.add(*reader);
    // Listed by the formats they read, whatever the order they came in.
    EXPECT_EQ(readers.names(), "PSF1, PSF2, BDF, PCF, yaff, .hex");
    EXPECT_EQ(readers.of(Format::psf2), &console);
    EXPECT_EQ(readers.of(Format::bdf), &x11);
    EXPECT_EQ(readers.of(Format::unifont_hex), &text);
    EXPECT_EQ(readers.of(Format::truetype), nullptr);
  }
}

// fontprep reads every format the kit knows: a format added without a
// reader would be recognised and then refused as no format at all. gzip
// data is decompressed before a reader is picked.
TEST(Readers, EveryFormatHasAReader) {
  for (const Format format : formats::all_formats()) {
    if (format == Format::gzip) continue;
    EXPECT_NE(fontprep::readers().of(format), nullptr) << formats::name(format);
  }
}

TEST(Readers, AFormatGetsOneReader) {
  constexpr std::array pcf_too = {Format::pcf, Format::truetype};
  const Reader other{"PCF, TrueType", pcf_too, nullptr, nullptr};
  for (const bool other_first : {false, true}) {
    SCOPED_TRACE(other_first);
    fontprep::Readers readers;
    readers.add(other_first ? other : x11);
    EXPECT_THROW(readers.add(other_first ? x11 : other), std::logic_error);
    // The one refused leaves none of its formats behind.
    EXPECT_EQ(readers.of(Format::truetype), other_first ? &other : nullptr);
    EXPECT_EQ(readers.of(Format::pcf), other_first ? &other : &x11);
  }
}

}  // namespace
