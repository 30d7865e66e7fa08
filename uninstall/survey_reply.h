// The questionnaire's text rules: the request to the survey server, the
// reply it answers with, the answer mask and the free-text answer. Pure
// functions; RequestSurvey sends the request and the SurveyHandover takes
// the reply.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "uninstall/survey_info.h"

namespace uninstall {

// The request is composed in buffers of this many bytes; a longer URL or
// body is never sent (no survey this run) rather than cut to a wrong address.
constexpr size_t kSurveyRequestBuffer = 260;

struct SurveyRequest {
    std::string url;   // survey address followed by the game id
    std::string body;  // "token=" + survey token; sent as the GET query
};

// Nothing when the game id or the token is empty, or a part does not fit.
std::optional<SurveyRequest> ComposeSurveyRequest(const std::string& surveyUrl, const std::string& gameId,
                                                  const std::string& surveyToken);

// Reads a reply. Nothing when it is not JSON, "active" is missing or false,
// or a member has a type the questionnaire cannot be read from ("active" not
// a boolean, "surveyId" not an integer, "survey" not an array of objects,
// a title or option not a string): such a reply counts as no survey. An
// active survey with no questions is a survey (it leads to no page 2).
std::optional<SurveyInfo> ParseSurveyReply(std::string_view reply);

// The page shows at most this many rows of this many choices.
constexpr int kSurveyRows = 4;
constexpr int kSurveyChoices = 4;

// Builds the answer mask: row r, choice c (from 1) is bit 15 - (4(r-1) + c-1);
// rows beyond `questionCount` give zero bits.
int SurveyMask(int questionCount, const bool (&selected)[kSurveyRows][kSurveyChoices]);

// Each carriage return with the character after it becomes one blank, then
// runs of blanks shrink to one.
std::wstring NormalizeOtherReason(std::wstring text);

}  // namespace uninstall
