#pragma once

#include "rymanager/RyBizQuery.h"

#include "rycommon/HttpRequest.h"

#include <json/value.h>

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace RYL {

// How a parameter goes into the query.
enum class RyBizParamKind {
    Plain,     // as it is (integers in decimal)
    Encoded,   // text passed through the URL encoder
    IfNotEmpty // text as it is, the key left out when the text is empty
};

// How an endpoint is sent: its method and, for a GET, whether it changes
// something on the server, which makes it sent once over a connection of
// its own (HttpRequest::setSentOnce) and to no other address once the
// server may have received it, or only reads and may be sent again.
struct RyBizMethod
{
    constexpr RyBizMethod(HTTP_METHOD_TYPE method, bool once = false)
        : type(method)
        , sentOnce(once)
    {
    }
    HTTP_METHOD_TYPE type;
    bool sentOnce;
};

// The description of one business endpoint: its method, its path, the
// parameters that follow "appId" in their order on the wire, each taken
// from a member of the parameter record (or computed from the record), and
// the reader that fills the payload record from the reply's "data".
template <typename Params, typename Reply>
class RyBizEndpoint
{
public:
    using Text = std::string (*)(const Params &);

    class Field
    {
    public:
        Field(const char *name, int32_t Params::*member)
            : m_name(name)
            , m_source(member)
        {
        }
        Field(const char *name, int64_t Params::*member)
            : m_name(name)
            , m_source(member)
        {
        }
        Field(const char *name, std::string Params::*member, RyBizParamKind kind = RyBizParamKind::Plain)
            : m_name(name)
            , m_kind(kind)
            , m_source(member)
        {
        }
        Field(const char *name, Text text, RyBizParamKind kind = RyBizParamKind::Plain)
            : m_name(name)
            , m_kind(kind)
            , m_source(text)
        {
        }

        void addTo(RyBizQuery &query, const Params &params) const
        {
            std::visit([&](auto source) { add(query, value(source, params)); }, m_source);
        }

    private:
        template <typename Member>
        static const Member &value(Member Params::*member, const Params &params)
        {
            return params.*member;
        }
        static std::string value(Text text, const Params &params) { return text(params); }

        template <typename Integer>
        void add(RyBizQuery &query, Integer value) const
        {
            query.add(m_name, value);
        }
        void add(RyBizQuery &query, const std::string &value) const
        {
            if (m_kind == RyBizParamKind::Encoded)
                query.addEncoded(m_name, value);
            else if (m_kind == RyBizParamKind::Plain || !value.empty())
                query.add(m_name, value);
        }

        const char *m_name;
        RyBizParamKind m_kind = RyBizParamKind::Plain;
        std::variant<int32_t Params::*, int64_t Params::*, std::string Params::*, Text> m_source;
    };

    // Fills the payload from the reply's "data" (and, for the readers that
    // need it, the reply's "success"); no reader leaves the payload as it is.
    class Reader
    {
    public:
        using FromData = void (*)(const Json::Value &data, Reply &out);
        using FromReply = void (*)(const Json::Value &data, bool success, Reply &out);

        Reader(FromData read = nullptr)
            : m_fromData(read)
        {
        }
        Reader(FromReply read)
            : m_fromReply(read)
        {
        }

        void operator()(const Json::Value &data, bool success, Reply &out) const
        {
            if (m_fromData)
                m_fromData(data, out);
            else if (m_fromReply)
                m_fromReply(data, success, out);
        }

    private:
        FromData m_fromData = nullptr;
        FromReply m_fromReply = nullptr;
    };

    RyBizEndpoint(RyBizMethod method, const char *path, std::vector<Field> fields, Reader read = Reader())
        : m_method(method)
        , m_path(path)
        , m_fields(std::move(fields))
        , m_read(read)
    {
    }

    HTTP_METHOD_TYPE method() const { return m_method.type; }
    bool sentOnce() const { return m_method.sentOnce; }
    // The path and query: "?appId=<id>" first, then every field.
    std::string query(const Params &params) const
    {
        RyBizQuery query(m_path, params.appId);
        for (const Field &field : m_fields)
            field.addTo(query, params);
        return query.text();
    }
    const Reader &reader() const { return m_read; }

private:
    RyBizMethod m_method;
    const char *m_path;
    std::vector<Field> m_fields;
    Reader m_read;
};

} // namespace RYL
