// Pasted colour scheme text: a text that is accepted gives a scheme whose own
// text form reads back as the same six values; a refused text leaves the
// scheme as it was.

#include "FuzzSupport.h"

#include "grid/ColorScheme.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzInitCore();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    _COLOR_SCHEME scheme = Theme(int(size % kThemeCount));
    const _COLOR_SCHEME before = scheme;
    const bool accepted = TextToScheme(text, &scheme);
    FUZZ_CHECK(accepted == TextToScheme(text, nullptr));
    if (!accepted) {
        FUZZ_CHECK(scheme.colors == before.colors);
        return 0;
    }
    const QString written = SchemeToText(scheme);
    _COLOR_SCHEME again;
    FUZZ_CHECK_MSG(TextToScheme(written, &again), written);
    FUZZ_CHECK_MSG(again.colors == scheme.colors, written);
    FUZZ_CHECK(SchemeToText(again) == written);
    return 0;
}
