// What the database exposes under /rest/v1: tables, columns, relationships and procedures of
// the public schema. Every name used in generated SQL comes from here.
#pragma once

#include "db.h"

#include <map>

namespace lv {

struct Column
{
    std::string name;
    std::string type; // format_type() text, e.g. "uuid", "text[]"
};

struct Relation
{
    std::string name;
    std::vector<Column> columns;
    std::vector<std::vector<std::string>> uniqueKeys; // primary key first when there is one
    const Column *find(std::string_view column) const;
};

struct ForeignKey
{
    std::string name;
    std::string child;
    std::vector<std::string> childColumns;
    std::string parent;
    std::vector<std::string> parentColumns;
};

struct Procedure
{
    std::string name;
    std::vector<Column> args; // input arguments in order
    int defaults = 0;         // how many trailing args have defaults
    bool returnsSet = false;
    bool returnsVoid = false;
    bool returnsRows = false; // composite or TABLE: filterable like a table
    bool isVolatile = true;
    std::vector<Column> resultColumns;
    std::string resultTable; // rows of this table: embeddable like the table's own
};

struct Catalog
{
    std::map<std::string, Relation, std::less<>> relations;
    std::vector<ForeignKey> foreignKeys;
    std::multimap<std::string, Procedure, std::less<>> procedures;

    const Relation *relation(std::string_view name) const;
};

std::shared_ptr<const Catalog> loadCatalog(Pool &pool);

// Double-quotes an identifier taken from the catalogue.
std::string quoteIdent(std::string_view name);

} // namespace lv
