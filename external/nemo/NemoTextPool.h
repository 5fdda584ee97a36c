#pragma once

#include "nemo/NemoSDK.h"

#include <deque>
#include <string>

namespace nemosim {

// Texts of records that the SDK hands out: each keeps its address until
// the pool is cleared.
class NemoTextPool
{
public:
    const char *keep(const std::string &text)
    {
        m_texts.push_back(text);
        return m_texts.back().c_str();
    }
    NemoSDK::NemoText text(const std::string &text)
    {
        return NemoSDK::NemoText{keep(text), static_cast<int>(text.size() + 1)};
    }
    void clear() { m_texts.clear(); }

private:
    std::deque<std::string> m_texts;
};

} // namespace nemosim
