// The help channel: bytes as they arrive cut into frames (in pieces whose
// sizes the first byte picks), and each request frame's text parsed.
#include "helpbrowser/help_protocol.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = size_t(data[0] % 16) + 1;
    const std::string bytes = zm_fuzz::text(data + 1, size - 1);
    helpproto::framereader reader;
    for (size_t at = 0; at < bytes.size() && !reader.failed(); at += piece) {
        reader.feed(std::string_view(bytes).substr(at, piece));
        while (auto f = reader.next())
            if (f->kind == helpproto::framekind::request) helpproto::parserequest(f->text);
    }
    helpproto::parserequest(bytes);
    return 0;
}
