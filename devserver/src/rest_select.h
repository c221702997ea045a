// The select parameter of /rest/v1: columns, aliases and embedded relations, parsed into a tree.
#pragma once

#include "common.h"

#include <cctype>

namespace lv::rest {

// PostgREST's error body: code, details, hint, message.
inline HttpError pgrstError(int status, const std::string &code, const std::string &message,
                            Json details = nullptr, Json hint = nullptr)
{
    return HttpError{status, Json{{"code", code},
                                  {"details", std::move(details)},
                                  {"hint", std::move(hint)},
                                  {"message", message}}};
}

struct SelectItem
{
    bool star = false;
    bool embed = false;
    std::string name;
    std::string alias;
    std::string hint;
    bool inner = false;
    std::vector<SelectItem> children;
};

class SelectParser
{
public:
    explicit SelectParser(std::string_view text)
        : s_(text)
    {}

    std::vector<SelectItem> parse()
    {
        auto items = list();
        if (pos_ != s_.size()) {
            fail("unexpected \")\"");
        }
        return items;
    }

private:
    std::string_view s_;
    size_t pos_ = 0;
    int depth_ = 0;

    [[noreturn]] void fail(const std::string &details)
    {
        throw pgrstError(400, "PGRST100",
                         "\"failed to parse select parameter (" + std::string(s_) + ")\"", details);
    }

    void skipSpace()
    {
        while (pos_ < s_.size() && s_[pos_] == ' ') {
            ++pos_;
        }
    }

    bool peek(char c)
    {
        skipSpace();
        return pos_ < s_.size() && s_[pos_] == c;
    }

    std::string name()
    {
        skipSpace();
        std::string out;
        if (pos_ < s_.size() && s_[pos_] == '"') {
            ++pos_;
            while (pos_ < s_.size() && s_[pos_] != '"') {
                if (s_[pos_] == '\\' && pos_ + 1 < s_.size()) {
                    ++pos_;
                }
                out.push_back(s_[pos_++]);
            }
            if (pos_ >= s_.size()) {
                fail("unterminated quoted name");
            }
            ++pos_;
            return out;
        }
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$') {
                out.push_back(c);
                ++pos_;
            } else {
                break;
            }
        }
        if (out.empty()) {
            fail(pos_ < s_.size() ? std::string("unexpected \"") + s_[pos_] + "\""
                                  : std::string("unexpected end of input"));
        }
        return out;
    }

    std::vector<SelectItem> list()
    {
        std::vector<SelectItem> items;
        while (true) {
            items.push_back(item());
            if (peek(',')) {
                ++pos_;
                continue;
            }
            break;
        }
        skipSpace();
        return items;
    }

    SelectItem item()
    {
        SelectItem it;
        if (peek('*')) {
            ++pos_;
            it.star = true;
            return it;
        }
        it.name = name();
        if (peek(':') && !(pos_ + 1 < s_.size() && s_[pos_ + 1] == ':')) {
            ++pos_;
            it.alias = it.name;
            it.name = name();
        }
        if (s_.substr(pos_, 2) == "::" || s_.substr(pos_, 2) == "->") {
            fail("casts and JSON paths are not supported by the local service");
        }
        while (peek('!')) {
            ++pos_;
            const std::string mod = name();
            if (mod == "inner") {
                it.inner = true;
            } else if (mod == "left") {
                it.inner = false;
            } else {
                it.hint = mod;
            }
        }
        if (peek('(')) {
            ++pos_;
            it.embed = true;
            if (depth_ >= 16) {
                fail("embedded resources nest at most 16 levels");
            }
            if (peek(')')) {
                ++pos_;
                return it; // an empty embed selects nothing of the relation
            }
            ++depth_;
            it.children = list();
            --depth_;
            if (!peek(')')) {
                fail("expecting \")\"");
            }
            ++pos_;
        } else if (!it.hint.empty() || it.inner) {
            fail("expecting \"(\"");
        }
        return it;
    }
};

} // namespace lv::rest
