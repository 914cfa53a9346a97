#include "json_check.h"

#include <nlohmann/json.hpp>

#include <string>

namespace OnlineService {

namespace {

// Counts depth; answering false stops the parser at once.
class DepthCheck : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit DepthCheck(int maxDepth) : maxDepth_(maxDepth) {}

    bool null() override { return Scalar(true); }
    bool boolean(bool) override { return Scalar(); }
    bool number_integer(number_integer_t) override { return Scalar(); }
    bool number_unsigned(number_unsigned_t) override { return Scalar(); }
    bool number_float(number_float_t, const string_t&) override { return Scalar(); }
    bool string(string_t&) override { return Scalar(); }
    bool binary(binary_t&) override { return Scalar(); }
    bool start_object(std::size_t) override { return Open(true); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(false); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    bool tooDeep = false;
    bool topIsNull = false;
    bool topIsObject = false;

private:
    bool Scalar(bool isNull = false) {
        if (depth_ == 0) {
            topIsNull = isNull;
        }
        return true;
    }
    bool Open(bool isObject) {
        if (depth_ == 0) {
            topIsObject = isObject;
        }
        if (++depth_ > maxDepth_) {
            tooDeep = true;
            return false;
        }
        return true;
    }
    bool Close() {
        --depth_;
        return true;
    }

    int maxDepth_;
    int depth_ = 0;
};

} // namespace

JsonCheck CheckJson(std::string_view text, int maxDepth) {
    DepthCheck sax(maxDepth);
    const bool ok = nlohmann::json::sax_parse(text, &sax, nlohmann::json::input_format_t::json, true);
    JsonCheck result;
    if (ok) {
        result.verdict = JsonVerdict::Ok;
        result.isNull = sax.topIsNull;
        result.isObject = sax.topIsObject;
    } else {
        result.verdict = sax.tooDeep ? JsonVerdict::TooDeep : JsonVerdict::NotJson;
    }
    return result;
}

} // namespace OnlineService
