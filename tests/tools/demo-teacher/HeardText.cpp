/*
 * Splits a heard text into the number before its first bar, the JSON envelope after it and the
 * text in the envelope's body, which is JSON again for the callers to parse.
 */
#include "HeardText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

Json::Value parseJson(const std::string &text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string error;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // Text that does not parse gives a null value, whose members read as empty strings.
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &error))
        return Json::Value();
    return value;
}

Heard takeApart(const std::string &wire)
{
    Heard heard;
    const size_t bar = wire.find('|');
    // Without a bar, as in the empty text of a timed-out wait, the type stays 0, which tests read
    // as nothing heard.
    if (bar == std::string::npos)
        return heard;
    heard.type = std::atoi(wire.substr(0, bar).c_str());
    heard.envelope = parseJson(wire.substr(bar + 1));
    heard.body = heard.envelope["body"].asString();
    return heard;
}

ClassroomMessage classroomMessage(const Heard &heard)
{
    ClassroomMessage message;
    QString error;
    EXPECT_TRUE(ClassroomMessage::parse(QString::fromStdString(heard.body), &message, &error))
        << error.toStdString() << " in " << heard.body;
    return message;
}

std::string jsonText(const Json::Value &value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}
