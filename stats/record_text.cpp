/*
 * Builds the texts and bodies of submissions, converting encodings on the way: members are GBK
 * JSON, the record text is wide, and the bodies carry percent-encoded UTF-8. WriteMembers leaves
 * out the braces because EventRecordText puts one pair around the members and the caller's info
 * together.
 */
#include "stats/record_text.h"

#include <json/writer.h>

#include <memory>
#include <sstream>

#include "base/text.h"

namespace stats {

std::string WriteMembers(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;  // keep the GBK bytes as they are
    std::ostringstream out;
    std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter())->write(value, &out);
    std::string text = out.str();
    // {"a":1} becomes "a":1, and an empty object leaves only the line feed.
    if (value.isObject() && text.size() >= 2) text = text.substr(1, text.size() - 2);
    text += '\n';
    return text;
}

std::string UrlEncode(std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(bytes.size() * 3);
    // Unsigned, so that bytes from 0x80 up give a valid index into kHex: 0xE4 becomes "%E4".
    for (unsigned char byte : bytes) {
        const bool keep = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                          (byte >= '0' && byte <= '9');
        if (keep) {
            encoded += static_cast<char>(byte);
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

bool HasAcceptanceMark(std::string_view reply) {
    return reply.find("\"error\":0") != std::string_view::npos;
}

// Nothing is inserted between the two parts, so a comma separating them has to come with `info`.
std::wstring EventRecordText(const std::string& membersGbk, std::wstring_view info) {
    std::wstring text = L"{";
    text += base::FromGbk(membersGbk);
    text += info;
    text += L"}";
    return text;
}

std::string EventBody(std::wstring_view code, std::wstring_view recordText) {
    return "code=" + base::ToUtf8(code) + "&info=" + UrlEncode(base::ToUtf8(recordText));
}

std::string ReportBody(std::wstring_view reportText) {
    return "info=" + UrlEncode(base::ToUtf8(reportText));
}

std::string ListBody(const std::string& listTextGbk) {
    return "data=" + UrlEncode(base::ToUtf8(base::FromGbk(listTextGbk)));
}

}  // namespace stats
