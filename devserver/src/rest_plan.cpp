// Compiles a /rest/v1 query into SQL: names come from the catalogue, values are bound parameters.
#include "rest_plan.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <set>

namespace lv::rest {

namespace {

template<typename Bad>
std::vector<std::string> parseList(const std::string &text, Bad bad)
{
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') {
        throw bad("expecting a list in parentheses: in.(a,b,c)");
    }
    std::vector<std::string> items;
    const std::string inner = text.substr(1, text.size() - 2);
    if (trim(inner).empty()) {
        return items;
    }
    size_t i = 0;
    while (i <= inner.size()) {
        while (i < inner.size() && inner[i] == ' ') {
            ++i;
        }
        std::string item;
        if (i < inner.size() && inner[i] == '"') {
            ++i;
            bool closed = false;
            while (i < inner.size()) {
                if (inner[i] == '\\' && i + 1 < inner.size()) {
                    item.push_back(inner[i + 1]);
                    i += 2;
                } else if (inner[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    item.push_back(inner[i++]);
                }
            }
            if (!closed) {
                throw bad("unterminated quoted value in list");
            }
            while (i < inner.size() && inner[i] == ' ') {
                ++i;
            }
            if (i < inner.size() && inner[i] != ',') {
                throw bad("unexpected text after a quoted value");
            }
        } else {
            // A quote opens a value only at its start; inside an unquoted value it is data.
            while (i < inner.size() && inner[i] != ',') {
                if (inner[i] == '(' || inner[i] == ')') {
                    throw bad(std::string("unexpected \"") + inner[i] +
                              "\"; quote values holding it");
                }
                item.push_back(inner[i++]);
            }
            item = trim(item);
        }
        items.push_back(item);
        ++i; // past the comma (or the end)
    }
    return items;
}

std::string arrayLiteral(const std::vector<std::string> &items)
{
    std::string out = "{";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) {
            out += ",";
        }
        out += "\"";
        for (char ch : items[i]) {
            if (ch == '"' || ch == '\\') {
                out += '\\';
            }
            out += ch;
        }
        out += "\"";
    }
    return out + "}";
}

} // namespace

const Column *Node::column(std::string_view name) const
{
    for (const auto &c : columns) {
        if (c.name == name) {
            return &c;
        }
    }
    return nullptr;
}

std::string Plan::param(std::optional<std::string> value)
{
    params.push_back(std::move(value));
    // A char, not "$": GCC 12 at -O2 and above reports a one-character literal put before a
    // temporary std::string as an overlapping copy (-Wrestrict, GCC bug 105329).
    return '$' + std::to_string(params.size());
}

std::unique_ptr<Node> Plan::tableNode(const Relation &rel, std::string source)
{
    auto node = std::make_unique<Node>();
    node->table = rel.name;
    node->source = std::move(source);
    node->columns = rel.columns;
    node->alias = newAlias();
    return node;
}

void Plan::resolveSelect(Node &node, const std::vector<SelectItem> &items)
{
    for (const auto &it : items) {
        if (it.star) {
            for (const auto &c : node.columns) {
                node.fields.push_back({c.name, node.alias + "." + quoteIdent(c.name)});
            }
            continue;
        }
        if (!it.embed) {
            const Column *c = node.column(it.name);
            if (!c) {
                throw pgrstError(400, "42703",
                                 "column " + displayName(node) + "." + it.name + " does not exist");
            }
            node.fields.push_back(
                {it.alias.empty() ? c->name : it.alias, node.alias + "." + quoteIdent(c->name)});
            continue;
        }
        node.children.push_back(embed(node, it));
        node.childNames.push_back(it.alias.empty() ? it.name : it.alias);
        node.fields.push_back({node.children.back()->key, ""}); // filled when rendering
    }
}

void Plan::applyParam(Node &root, const std::string &key, const std::string &value)
{
    std::vector<std::string> path = split(key, '.');
    const std::string last = path.back();
    path.pop_back();
    bool negateLogic = false;
    if ((last == "or" || last == "and") && !path.empty() && path.back() == "not") {
        negateLogic = true;
        path.pop_back();
    }
    Node *node = &root;
    for (const auto &step : path) {
        node = child(*node, step, key);
    }
    if (last == "order") {
        parseOrder(*node, value);
    } else if (last == "limit") {
        node->limit = parseCount(value, "limit");
    } else if (last == "offset") {
        node->offset = parseCount(value, "offset");
    } else if (last == "or" || last == "and") {
        const std::string sql = logicTree(*node, last, value, value);
        node->conds.push_back(negateLogic ? "NOT " + sql : sql);
    } else if (last == "select" || last == "columns" || last == "on_conflict") {
        throw pgrstError(400, "PGRST100", "\"failed to parse filter (" + value + ")\"",
                         "unexpected parameter " + key);
    } else {
        addFilter(*node, last, value);
    }
}

std::string Plan::parseOrderTerm(Node &node, const std::string &term, const std::string &whole)
{
    auto parts = split(term, '.');
    auto bad = [&]() {
        return pgrstError(400, "PGRST100", "\"failed to parse order (" + whole + ")\"",
                          "unexpected \"" + term +
                              "\" expecting \"asc\", \"desc\", "
                              "\"nullsfirst\" or \"nullslast\"");
    };
    if (parts.empty() || parts.size() > 3 || parts[0].empty()) {
        throw bad();
    }
    const Column *c = node.column(trim(parts[0]));
    if (!c) {
        throw pgrstError(400, "42703",
                         "column " + displayName(node) + "." + parts[0] + " does not exist");
    }
    std::string sql = node.alias + "." + quoteIdent(c->name);
    for (size_t i = 1; i < parts.size(); ++i) {
        if (parts[i] == "asc" && i == 1) {
            sql += " ASC";
        } else if (parts[i] == "desc" && i == 1) {
            sql += " DESC";
        } else if (parts[i] == "nullsfirst") {
            sql += " NULLS FIRST";
        } else if (parts[i] == "nullslast") {
            sql += " NULLS LAST";
        } else {
            throw bad();
        }
    }
    return sql;
}

void Plan::parseOrder(Node &node, const std::string &value)
{
    node.order.clear();
    for (const auto &term : split(value, ',')) {
        node.order.push_back(parseOrderTerm(node, trim(term), value));
    }
}

int64_t Plan::parseCount(const std::string &value, const char *what)
{
    int64_t n = -1;
    auto r = std::from_chars(value.data(), value.data() + value.size(), n);
    if (value.empty() || r.ec != std::errc() || r.ptr != value.data() + value.size() || n < 0) {
        throw pgrstError(400, "PGRST100",
                         std::string("\"failed to parse ") + what + " (" + value + ")\"",
                         "expecting a non-negative integer");
    }
    return n;
}

std::string Plan::rowExpr(Node &node)
{
    std::vector<std::string> pairs;
    size_t childIndex = 0;
    for (auto &[key, expr] : node.fields) {
        std::string value = expr;
        if (value.empty()) {
            value = embedExpr(*node.children[childIndex++], node);
        }
        pairs.push_back(param(key) + "::text, " + value);
    }
    if (pairs.empty()) {
        return "'{}'::json";
    }
    // json_build_object takes at most 100 arguments; wider rows are glued as jsonb.
    const size_t chunk = 50;
    if (pairs.size() <= chunk) {
        return "json_build_object(" + joinList(pairs, ", ") + ")";
    }
    std::vector<std::string> parts;
    for (size_t i = 0; i < pairs.size(); i += chunk) {
        std::vector<std::string> slice(pairs.begin() + static_cast<long>(i),
                                       pairs.begin() +
                                           static_cast<long>(std::min(pairs.size(), i + chunk)));
        parts.push_back("jsonb_build_object(" + joinList(slice, ", ") + ")");
    }
    return "(" + joinList(parts, " || ") + ")::json";
}

std::string Plan::whereClause(Node &node, const std::vector<std::string> &extra)
{
    std::vector<std::string> all = extra;
    all.insert(all.end(), node.conds.begin(), node.conds.end());
    for (auto &child : node.children) {
        if (child->inner || child->presence == "not.is.null") {
            all.push_back("EXISTS (" + existsQuery(*child, node) + ")");
        } else if (child->presence == "is.null") {
            all.push_back("NOT EXISTS (" + existsQuery(*child, node) + ")");
        }
    }
    return all.empty() ? "" : " WHERE " + joinList(all, " AND ");
}

std::string Plan::orderLimit(Node &node)
{
    std::string sql;
    if (!node.order.empty()) {
        sql += " ORDER BY " + joinList(node.order, ", ");
    }
    if (node.limit) {
        sql += " LIMIT " + param(std::to_string(*node.limit)) + "::bigint";
    }
    if (node.offset) {
        sql += " OFFSET " + param(std::to_string(*node.offset)) + "::bigint";
    }
    return sql;
}

std::string Plan::joinList(const std::vector<std::string> &items, const std::string &sep)
{
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) {
            out += sep;
        }
        out += items[i];
    }
    return out;
}

std::string Plan::displayName(const Node &node)
{
    return node.table.empty() ? "result" : node.table;
}

Node *Plan::child(Node &node, const std::string &name, const std::string &key)
{
    for (size_t i = 0; i < node.children.size(); ++i) {
        if (node.childNames[i] == name) {
            return node.children[i].get();
        }
    }
    throw pgrstError(400, "PGRST108", "'" + name + "' is not an embedded resource in this request",
                     nullptr,
                     "Verify that '" + name +
                         "' is included in the 'select' query parameter"
                         " (filter '" +
                         key + "').");
}

std::unique_ptr<Node> Plan::embed(Node &parent, const SelectItem &it)
{
    const Relation *target = catalog_.relation(it.name);
    struct Candidate
    {
        const ForeignKey *fk;
        bool parentIsChild; // the FK lives in the parent's table (to-one)
    };
    std::vector<Candidate> found;
    if (target && !parent.table.empty()) {
        for (const auto &fk : catalog_.foreignKeys) {
            auto hinted = [&]() {
                if (it.hint.empty()) {
                    return true;
                }
                if (it.hint == fk.name) {
                    return true;
                }
                return (fk.childColumns.size() == 1 && fk.childColumns[0] == it.hint) ||
                       (fk.parentColumns.size() == 1 && fk.parentColumns[0] == it.hint);
            };
            if (fk.child == parent.table && fk.parent == target->name && hinted()) {
                found.push_back({&fk, true});
            }
            if (fk.parent == parent.table && fk.child == target->name && hinted()) {
                found.push_back({&fk, false});
            }
        }
    }
    if (found.empty()) {
        const std::string from = displayName(parent);
        throw pgrstError(400, "PGRST200",
                         "Could not find a relationship between '" + from + "' and '" + it.name +
                             "' in the schema cache",
                         "Searched for a foreign key relationship between '" + from + "' and '" +
                             it.name +
                             "' in the schema 'public', but no "
                             "matches were found.");
    }
    if (found.size() > 1) {
        Json details = Json::array();
        for (const auto &c : found) {
            details.push_back(Json{{"cardinality", c.parentIsChild ? "many-to-one" : "one-to-many"},
                                   {"embedding", displayName(parent) + " with " + it.name},
                                   {"relationship", c.fk->name}});
        }
        throw HttpError{300,
                        Json{{"code", "PGRST201"},
                             {"details", details},
                             {"hint", "Try changing '" + it.name +
                                          "' to one of the relationships listed in "
                                          "details, e.g. '" +
                                          it.name + "!" + found[0].fk->name + "'"},
                             {"message", "Could not embed because more than one "
                                         "relationship was found for '" +
                                             displayName(parent) + "' and '" + it.name + "'"}}};
    }
    auto node = tableNode(*target, "public." + quoteIdent(target->name));
    node->key = it.alias.empty() ? it.name : it.alias;
    node->inner = it.inner;
    const ForeignKey &fk = *found[0].fk;
    if (found[0].parentIsChild) {
        node->toMany = false;
        for (size_t i = 0; i < fk.childColumns.size(); ++i) {
            node->join.push_back({fk.parentColumns[i], fk.childColumns[i]});
        }
    } else {
        node->toMany = true;
        for (const auto &key : target->uniqueKeys) {
            if (std::set(key.begin(), key.end()) ==
                std::set(fk.childColumns.begin(), fk.childColumns.end())) {
                node->toMany = false; // one-to-one
            }
        }
        for (size_t i = 0; i < fk.childColumns.size(); ++i) {
            node->join.push_back({fk.childColumns[i], fk.parentColumns[i]});
        }
    }
    resolveSelect(*node, it.children);
    return node;
}

std::vector<std::string> Plan::joinConds(Node &child, Node &parent)
{
    std::vector<std::string> conds;
    for (const auto &[own, theirs] : child.join) {
        conds.push_back(child.alias + "." + quoteIdent(own) + " = " + parent.alias + "." +
                        quoteIdent(theirs));
    }
    return conds;
}

std::string Plan::existsQuery(Node &child, Node &parent)
{
    return "SELECT 1 FROM " + child.source + " " + child.alias +
           whereClause(child, joinConds(child, parent));
}

std::string Plan::embedExpr(Node &child, Node &parent)
{
    const std::string where = whereClause(child, joinConds(child, parent));
    if (!child.toMany) {
        return "(SELECT " + rowExpr(child) + " FROM " + child.source + " " + child.alias + where +
               " LIMIT 1)";
    }
    const std::string sub = "s" + child.alias;
    return "coalesce((SELECT json_agg(" + sub + ".j) FROM (SELECT " + rowExpr(child) +
           " AS j FROM " + child.source + " " + child.alias + where + orderLimit(child) + ") " +
           sub + "), '[]'::json)";
}

void Plan::addFilter(Node &node, const std::string &name, const std::string &value)
{
    for (size_t i = 0; i < node.children.size(); ++i) {
        if (node.childNames[i] == name) {
            if (value != "is.null" && value != "not.is.null") {
                throw pgrstError(400, "PGRST120",
                                 "Only is null or not is null filters are allowed on "
                                 "embedded resources");
            }
            node.children[i]->presence = value;
            return;
        }
    }
    const Column *c = node.column(name);
    if (!c) {
        throw pgrstError(400, "42703",
                         "column " + displayName(node) + "." + name + " does not exist");
    }
    node.conds.push_back(filterSql(node.alias + "." + quoteIdent(c->name), *c, value));
}

// "(a.eq.1,b.not.is.null,and(c.gt.2,d.lt.3))": items split at top-level commas; values
// holding "," "." ":" "(" ")" are double-quoted.
std::string Plan::logicTree(Node &node, const std::string &op, const std::string &text,
                            const std::string &whole, int depth)
{
    auto bad = [&](const std::string &details) {
        return pgrstError(400, "PGRST100", "\"failed to parse logic tree (" + whole + ")\"",
                          details);
    };
    if (depth > 16) {
        throw bad("logic trees nest at most 16 levels");
    }
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') {
        throw bad("expecting a list in parentheses");
    }
    std::vector<std::string> items;
    std::string cur;
    int parens = 0;
    bool quoted = false;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        const char ch = text[i];
        if (quoted) {
            cur.push_back(ch);
            if (ch == '\\' && i + 2 < text.size()) {
                cur.push_back(text[++i]);
            } else if (ch == '"') {
                quoted = false;
            }
            continue;
        }
        if (ch == '"') {
            quoted = true;
        } else if (ch == '(') {
            ++parens;
        } else if (ch == ')' && --parens < 0) {
            throw bad("unbalanced parentheses");
        } else if (ch == ',' && parens == 0) {
            items.push_back(cur);
            cur.clear();
            continue;
        }
        cur.push_back(ch);
    }
    if (quoted || parens != 0) {
        throw bad("unbalanced quotes or parentheses");
    }
    items.push_back(cur);
    std::vector<std::string> parts;
    for (std::string item : items) {
        item = trim(item);
        bool negate = false;
        if (startsWith(item, "not.and(") || startsWith(item, "not.or(")) {
            negate = true;
            item = item.substr(4);
        }
        std::string sql;
        if (startsWith(item, "and(") || startsWith(item, "or(")) {
            const size_t open = item.find('(');
            sql = logicTree(node, item.substr(0, open), item.substr(open), whole, depth + 1);
        } else {
            const size_t dot = item.find('.');
            if (dot == std::string::npos || dot == 0) {
                throw bad("expecting column.operator.value, got \"" + item + "\"");
            }
            const std::string name = item.substr(0, dot);
            const Column *col = node.column(name);
            if (!col) {
                throw pgrstError(400, "42703",
                                 "column " + displayName(node) + "." + name + " does not exist");
            }
            sql = filterSql(node.alias + "." + quoteIdent(col->name), *col,
                            unquoteLogicValue(item.substr(dot + 1)));
        }
        parts.push_back(negate ? "NOT " + sql : sql);
    }
    return "(" + joinList(parts, op == "or" ? " OR " : " AND ") + ")";
}

// In a logic tree "eq.\"a,b\"" means the value a,b; list operands keep their own quoting.
std::string Plan::unquoteLogicValue(const std::string &opAndValue)
{
    size_t dot = opAndValue.find('.');
    if (startsWith(opAndValue, "not.")) {
        dot = opAndValue.find('.', 4);
    }
    if (dot == std::string::npos) {
        return opAndValue;
    }
    const std::string value = opAndValue.substr(dot + 1);
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
        return opAndValue;
    }
    std::string out;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\\' && i + 2 < value.size()) {
            ++i;
        }
        out.push_back(value[i]);
    }
    return opAndValue.substr(0, dot + 1) + out;
}

std::string Plan::filterSql(const std::string &col, const Column &c, const std::string &value)
{
    auto bad = [&](const std::string &details) {
        return pgrstError(400, "PGRST100", "\"failed to parse filter (" + value + ")\"", details);
    };
    std::string rest = value;
    bool negate = false;
    if (startsWith(rest, "not.")) {
        negate = true;
        rest = rest.substr(4);
    }
    const size_t dot = rest.find('.');
    if (dot == std::string::npos) {
        throw bad("expecting an operator followed by \".\" and a value");
    }
    const std::string op = rest.substr(0, dot);
    const std::string operand = rest.substr(dot + 1);
    static const std::map<std::string, std::string> simple = {
        {"eq", "="},   {"neq", "<>"},    {"gt", ">"},        {"gte", ">="},  {"lt", "<"},
        {"lte", "<="}, {"like", "LIKE"}, {"ilike", "ILIKE"}, {"match", "~"}, {"imatch", "~*"},
    };
    std::string sql;
    if (auto it = simple.find(op); it != simple.end()) {
        std::string v = operand;
        if (op == "like" || op == "ilike") {
            std::replace(v.begin(), v.end(), '*', '%');
        }
        sql = col + " " + it->second + " " + param(v);
    } else if (op == "is") {
        static const std::map<std::string, std::string> tests = {
            {"null", "IS NULL"},   {"not_null", "IS NOT NULL"}, {"true", "IS TRUE"},
            {"false", "IS FALSE"}, {"unknown", "IS UNKNOWN"},
        };
        auto t = tests.find(toLower(operand));
        if (t == tests.end()) {
            throw bad("unexpected \"" + operand +
                      "\" expecting null, not_null, true, false or unknown");
        }
        sql = col + " " + t->second;
    } else if (op == "in") {
        sql =
            col + " = ANY(" + param(arrayLiteral(parseList(operand, bad))) + "::" + c.type + "[])";
    } else {
        throw bad("unexpected \"" + op +
                  "\" expecting \"not\" or operator (eq, gt, gte, lt, lte, neq, like, "
                  "ilike, match, imatch, is, in)");
    }
    return negate ? "NOT (" + sql + ")" : sql;
}

} // namespace lv::rest
