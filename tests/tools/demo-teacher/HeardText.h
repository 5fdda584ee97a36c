#pragma once

// The texts the test hears on the room's topic, taken apart as the client
// takes them, and the JSON it reads and writes.

#include "lesson/ClassroomMessage.h"

#include <json/json.h>

#include <string>

Json::Value parseJson(const std::string &text);

// A text heard on the room's topic, taken apart as the client takes it.
struct Heard
{
    int type = 0;
    Json::Value envelope;
    std::string body;
};

Heard takeApart(const std::string &wire);

// The classroom message of a heard text, read with the client's own parser.
ClassroomMessage classroomMessage(const Heard &heard);

std::string jsonText(const Json::Value &value);
