// The query side of /rest/v1: filters, ordering and embedding, compiled to
// SQL whose names come from the catalogue and whose values are bound parameters.
#pragma once

#include "app.h"
#include "rest_select.h"

namespace lv::rest {

struct Node
{
    std::string table;           // catalogue relation name, empty for procedure results
    std::string source;          // FROM expression
    std::vector<Column> columns; // shape of a row
    std::string alias;           // SQL alias, t0, t1, ...
    std::string key;             // output key in the parent object
    std::vector<std::pair<std::string, std::string>> fields; // output key, SQL expression
    std::vector<std::string> conds;
    std::vector<std::string> order;
    std::optional<int64_t> limit;
    std::optional<int64_t> offset;
    bool toMany = false;
    bool inner = false;
    std::string presence; // "is.null" / "not.is.null" set by a filter on the embed itself
    std::vector<std::pair<std::string, std::string>> join; // own column, parent column
    std::vector<SelectItem> items;
    std::vector<std::unique_ptr<Node>> children;
    std::vector<std::string> childNames; // names a filter may use to reach each child

    const Column *column(std::string_view name) const;
};

// One statement being built: owns its bound parameters and table aliases.
class Plan
{
public:
    explicit Plan(const Catalog &catalog)
        : catalog_(catalog)
    {}

    Params params;

    // Binds a value and answers its placeholder ($n).
    std::string param(std::optional<std::string> value);
    std::string newAlias() { return "t" + std::to_string(aliasCounter_++); }
    std::unique_ptr<Node> tableNode(const Relation &rel, std::string source);
    void resolveSelect(Node &node, const std::vector<SelectItem> &items);
    // Applies one query parameter (a filter or an embed's order/limit/offset).
    void applyParam(Node &root, const std::string &key, const std::string &value);
    std::string parseOrderTerm(Node &node, const std::string &term, const std::string &whole);
    void parseOrder(Node &node, const std::string &value);
    static int64_t parseCount(const std::string &value, const char *what);
    // SQL of a node's rows as JSON, recursively rendering embeds.
    std::string rowExpr(Node &node);
    std::string whereClause(Node &node, const std::vector<std::string> &extra = {});
    std::string orderLimit(Node &node);
    static std::string joinList(const std::vector<std::string> &items, const std::string &sep);

private:
    const Catalog &catalog_;
    int aliasCounter_ = 0;

    static std::string displayName(const Node &node);
    Node *child(Node &node, const std::string &name, const std::string &key);
    std::unique_ptr<Node> embed(Node &parent, const SelectItem &it);
    std::vector<std::string> joinConds(Node &child, Node &parent);
    std::string existsQuery(Node &child, Node &parent);
    std::string embedExpr(Node &child, Node &parent);
    void addFilter(Node &node, const std::string &name, const std::string &value);
    std::string logicTree(Node &node, const std::string &op, const std::string &text,
                          const std::string &whole, int depth = 0);
    static std::string unquoteLogicValue(const std::string &opAndValue);
    std::string filterSql(const std::string &col, const Column &c, const std::string &value);
};

} // namespace lv::rest
