/*
 * Turns the survey server's exchange and the user's answers into plain values, without sending
 * anything or keeping state between calls. A request is built from three strings, and the reply is
 * parsed into JSON, then copied question by question into a survey. The copy is all or nothing:
 * one malformed title or option discards the whole reply, so callers never see a half-filled
 * survey. The answer mask and the free-text clean-up work on their arguments alone.
 */
#include "uninstall/survey_reply.h"

#include <json/reader.h>
#include <json/value.h>

#include <exception>
#include <memory>

#include "base/text.h"

namespace uninstall {

std::optional<SurveyRequest> ComposeSurveyRequest(const std::string& surveyUrl, const std::string& gameId,
                                                  const std::string& surveyToken) {
    if (gameId.empty() || surveyToken.empty()) return std::nullopt;
    SurveyRequest request{surveyUrl + gameId, "token=" + surveyToken};
    // Equality is refused too: 259 bytes pass, 260 do not, which leaves one byte for a terminating
    // zero.
    if (request.url.size() >= kSurveyRequestBuffer || request.body.size() >= kSurveyRequestBuffer) {
        return std::nullopt;
    }
    return request;
}

namespace {

bool ReadText(const Json::Value& value, std::wstring& text) {
    if (!value.isString()) return false;
    const char* begin = nullptr;
    const char* end = nullptr;
    // The length comes from the two pointers, so a zero character inside the JSON string does not
    // cut the text short.
    value.getString(&begin, &end);
    text = base::FromUtf8(std::string_view(begin, static_cast<size_t>(end - begin)));
    return true;
}

bool ReadQuestion(const Json::Value& item, SurveyQuestion& question) {
    if (!item.isObject() || !ReadText(item["title"], question.title)) return false;
    const Json::Value& options = item["options"];
    // A missing member reads as null, so a question without options is accepted with an empty
    // list.
    if (options.isNull()) return true;
    if (!options.isArray()) return false;
    for (const Json::Value& option : options) {
        std::wstring text;
        if (!ReadText(option, text)) return false;
        question.options.push_back(std::move(text));
    }
    return true;
}

}  // namespace

std::optional<SurveyInfo> ParseSurveyReply(std::string_view reply) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["stackLimit"] = 64;  // a reply nests three levels; deeper is hostile
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    try {
        if (reply.empty() || !reader->parse(reply.data(), reply.data() + reply.size(), &root, &errors)) {
            return std::nullopt;
        }
    } catch (const std::exception&) {  // the reader throws past its nesting limit
        return std::nullopt;
    }
    // Must precede the member lookups: JsonCpp throws when a name is looked up in an array or
    // scalar, and the try block has ended.
    if (!root.isObject()) return std::nullopt;
    const Json::Value& active = root["active"];
    if (!active.isBool() || !active.asBool()) return std::nullopt;

    SurveyInfo survey;
    survey.active = true;
    const Json::Value& id = root["surveyId"];
    if (!id.isNull()) {
        if (!id.isInt()) return std::nullopt;
        survey.surveyId = id.asInt();
    }
    const Json::Value& questions = root["survey"];
    if (questions.isNull()) return survey;
    if (!questions.isArray()) return std::nullopt;
    for (const Json::Value& item : questions) {
        SurveyQuestion question;
        if (!ReadQuestion(item, question)) return std::nullopt;
        survey.questions.push_back(std::move(question));
    }
    return survey;
}

int SurveyMask(int questionCount, const bool (&selected)[kSurveyRows][kSurveyChoices]) {
    int mask = 0;
    for (int row = 0; row < kSurveyRows; ++row) {
        for (int choice = 0; choice < kSurveyChoices; ++choice) {
            // Absent rows still shift in zeros, so a choice keeps its bit whatever the question
            // count. With one question and only its second choice selected, the result is 16384
            // (bit 14).
            mask = mask * 2 + (row < questionCount && selected[row][choice] ? 1 : 0);
        }
    }
    return mask;
}

std::wstring NormalizeOtherReason(std::wstring text) {
    for (size_t at = text.find(L'\r'); at != std::wstring::npos; at = text.find(L'\r', at)) {
        text.replace(at, at + 1 < text.size() ? 2 : 1, L" ");
    }
    // Runs second because the first loop can create adjacent blanks: "a\r\n\r\nb" becomes "a", two
    // blanks, "b", then "a b". The search resumes at the same position so that longer runs shrink
    // fully.
    for (size_t at = text.find(L"  "); at != std::wstring::npos; at = text.find(L"  ", at)) {
        text.replace(at, 2, L" ");
    }
    return text;
}

}  // namespace uninstall
