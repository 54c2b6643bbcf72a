#include "tools/bench/Readers.h"

std::optional<GifReaderUnderTest> ourReader() {
    return std::nullopt;
}
