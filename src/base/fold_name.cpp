// Unicode's normal forms and case folding come from ICU, which only this file includes.
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "base/errors.h"
#include "base/text.h"

namespace torvane {

// Canonical caseless matching: folding can undo a decomposition (U+0345 and others), so the text is decomposed before
// and after.
std::string FoldName(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString name =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (U_SUCCESS(status)) name = nfd->normalize(name, status);
    name.foldCase(U_FOLD_CASE_DEFAULT);
    if (U_SUCCESS(status)) name = nfd->normalize(name, status);
    if (U_FAILURE(status)) throw InvalidOperationException(std::string("Cannot fold a name: ") + u_errorName(status));
    std::string folded;
    name.toUTF8String(folded);
    return folded;
}

}  // namespace torvane
