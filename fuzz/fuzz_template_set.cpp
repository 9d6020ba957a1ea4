// The set file of "Importar conjunto..." and `quorvel-tool set import`: any bytes give a set or a
// one-line message, never a crash; a refused input gives no template to write; an accepted one
// holds whole templates only, and prints, reads back and prints the same text again.

#include "fuzz_support.h"
#include "storage/template_set.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TemplateSet set = TemplateSetFromJson(fuzz::Bytes(data, size));
    if (!set.error.isEmpty()) {
        FUZZ_CHECK(set.templates.empty());
        FUZZ_CHECK(!set.error.contains(u'\n'));
        return 0;
    }
    FUZZ_CHECK(!set.templates.empty());
    for (const SetTemplate& t : set.templates) {
        FUZZ_CHECK(t.bytes.size() == static_cast<qsizetype>(kPipSetupSize));
    }
    const QByteArray json = TemplateSetToJson(set);
    const TemplateSet again = TemplateSetFromJson(json);
    if (!again.error.isEmpty()) {
        std::fprintf(stderr, "%s\n%s\n", json.constData(), qPrintable(again.error));
    }
    FUZZ_CHECK(again.error.isEmpty());
    FUZZ_CHECK(TemplateSetToJson(again) == json);
    return 0;
}
