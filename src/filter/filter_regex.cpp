#define PCRE2_CODE_UNIT_WIDTH 16
#include "filter/filter_regex.h"

#include <pcre2.h>

namespace plenova {

struct TFilterRegex::TCode {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    ~TCode() {
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

std::optional<TFilterRegex> TFilterRegex::Compile(std::u16string_view expression) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    // Names may hold units that are not valid UTF-16 (bytes that were not
    // valid UTF-8): matching stays safe on them.
    const uint32_t options = PCRE2_CASELESS | PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()),
                                     expression.size(), options, &error, &offset, nullptr);
    if (!code) return std::nullopt;
    auto compiled = std::make_shared<TCode>();
    compiled->code = code;
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // interpreted when JIT is unavailable
    compiled->context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(compiled->context, kMatchLimit);
    pcre2_set_depth_limit(compiled->context, kDepthLimit);
    return TFilterRegex(std::move(compiled));
}

bool TFilterRegex::Search(std::u16string_view text) const {
    // One small match block per thread, reused for every search.
    thread_local std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create(1, nullptr), &pcre2_match_data_free);
    const int rc = pcre2_match(FCode->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                               0, 0, data.get(), FCode->context);
    return rc >= 0;  // no match, a limit hit and errors all count as no match
}

std::optional<std::pair<size_t, size_t>> TFilterRegex::Find(std::u16string_view text) const {
    thread_local std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create(1, nullptr), &pcre2_match_data_free);
    const int rc = pcre2_match(FCode->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                               0, 0, data.get(), FCode->context);
    if (rc < 0) return std::nullopt;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    return std::make_pair(static_cast<size_t>(ovector[0]),
                          static_cast<size_t>(ovector[1] - ovector[0]));
}

}  // namespace plenova
