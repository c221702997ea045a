/*
 * Reads the structure of the public schema from the PostgreSQL system tables into a Catalog:
 * relations with their columns and keys, foreign keys, and callable functions. loadCatalog runs
 * its queries in one transaction, and relations must be filled first because the keys are attached
 * to entries that already exist. Column lists arrive as text[] literals and go through
 * parseTextArray. The finished catalog is handed out as a shared pointer to const, so holders can
 * look things up by name but not change it.
 */
#include "catalog.h"

namespace lv {

namespace {

// Parses a one-dimensional text[] literal as PostgreSQL prints it.
std::vector<std::string> parseTextArray(const std::string &text)
{
    std::vector<std::string> out;
    // Anything shorter than the two braces holds no elements.
    if (text.size() < 2) {
        return out;
    }
    std::string cur;
    bool quoted = false;
    // Tells an empty element from no element: {""} has a quoted part and yields one empty string,
    // while {} yields an empty list. Unnamed function arguments arrive as such empty strings, and
    // their positions must be kept.
    bool any = false;
    // Runs between the outer braces. For {a,"b,c"} the comma after a ends an element, while the
    // one inside the quotes is kept, giving a and b,c.
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            // A backslash makes the next character literal, so \" does not end the quoted part.
            // The bound keeps that character from being the closing brace.
            if (c == '\\' && i + 2 < text.size()) {
                cur.push_back(text[++i]);
            } else if (c == '"') {
                quoted = false;
            } else {
                cur.push_back(c);
            }
        } else if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            out.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur.push_back(c);
            any = true;
        }
    }
    // The last element has no comma after it and is added here. A non-empty out means a comma was
    // seen, so an element is due even if it is empty.
    if (any || !cur.empty() || !out.empty()) {
        out.push_back(cur);
    }
    return out;
}

} // namespace

// Searches in order and returns null for an unknown column. The pointer refers into columns and is
// good only while the relation lives and its list is unchanged.
const Column *Relation::find(std::string_view column) const
{
    for (const auto &c : columns) {
        if (c.name == column) {
            return &c;
        }
    }
    return nullptr;
}

// Exact, case-sensitive lookup that returns null for an unknown name. The pointer belongs to the
// catalog, so the caller must keep the catalog alive while using it.
const Relation *Catalog::relation(std::string_view name) const
{
    auto it = relations.find(name);
    return it == relations.end() ? nullptr : &it->second;
}

// Quotes a name for use as an SQL identifier. Inner double quotes are doubled, so a"b becomes
// "a""b"; otherwise the quote would end the identifier early and the rest would be read as SQL.
std::string quoteIdent(std::string_view name)
{
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') {
            out.push_back('"');
        }
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

std::shared_ptr<const Catalog> loadCatalog(Pool &pool)
{
    auto catalog = std::make_shared<Catalog>();
    Tx tx(pool, true);

    // Positive attnum values leave out system columns, and dropped columns stay in pg_attribute,
    // so they are filtered too. Sorting by attnum keeps the columns in table order.
    auto columns = tx.exec(R"SQL(
        SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod)
        FROM pg_class c
        JOIN pg_namespace n ON n.oid = c.relnamespace
        JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
        WHERE n.nspname = 'public' AND c.relkind IN ('r', 'v', 'm', 'p', 'f')
        ORDER BY c.relname, a.attnum)SQL");
    for (int i = 0; i < columns.rows(); ++i) {
        // The first column of a relation creates its entry and later rows extend it, so a relation
        // without columns does not get one.
        Relation &r = catalog->relations[columns.get(i, 0)];
        r.name = columns.get(i, 0);
        r.columns.push_back({columns.get(i, 1), columns.get(i, 2)});
    }

    // Tables under the names the API knows them by: public tables, and a table of another
    // schema that a public view is drawn from alone (the view stands in for it, as PostgREST
    // follows views to their tables for keys and relationships).
    const std::string exposed = R"SQL(
        WITH exposed(oid, relname) AS (
          SELECT c.oid, c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
          WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p')
          UNION ALL
          SELECT min(t.oid), v.relname
          FROM pg_class v
          JOIN pg_namespace vn ON vn.oid = v.relnamespace
          JOIN pg_rewrite r ON r.ev_class = v.oid
          JOIN pg_depend d ON d.classid = 'pg_rewrite'::regclass AND d.objid = r.oid
            AND d.refclassid = 'pg_class'::regclass AND d.refobjid <> v.oid
          JOIN pg_class t ON t.oid = d.refobjid
          JOIN pg_namespace tn ON tn.oid = t.relnamespace
          WHERE vn.nspname = 'public' AND v.relkind = 'v' AND tn.nspname <> 'public'
          GROUP BY v.relname HAVING count(DISTINCT t.oid) = 1))SQL";

    // The exposed text is a WITH clause, so the SELECT must follow it directly. WITH ORDINALITY
    // keeps the columns in key order: a key on (b, a) stays b, a whatever their order in the
    // table. Sorting by contype puts the primary key ('p') before the unique keys ('u').
    auto keys = tx.exec(exposed + R"SQL(
        SELECT c.relname, con.contype,
               (SELECT array_agg(a.attname ORDER BY k.ord)
                FROM unnest(con.conkey) WITH ORDINALITY k(num, ord)
                JOIN pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = k.num)
        FROM pg_constraint con
        JOIN exposed c ON c.oid = con.conrelid
        WHERE con.contype IN ('p', 'u')
        ORDER BY c.relname, con.contype, con.conname)SQL");
    for (int i = 0; i < keys.rows(); ++i) {
        // Uses find instead of operator[], so a key cannot create a relation that has no columns.
        auto it = catalog->relations.find(keys.get(i, 0));
        if (it != catalog->relations.end()) {
            it->second.uniqueKeys.push_back(parseTextArray(keys.get(i, 2)));
        }
    }

    // Both ends must be exposed, so a foreign key to a table the API does not know is left out.
    // The two column lists follow the order of conkey and confkey, so entries at the same position
    // belong together. A table exposed through several views gives one row for each pairing of
    // names.
    auto fks = tx.exec(exposed + R"SQL(
        SELECT con.conname, c.relname,
               (SELECT array_agg(a.attname ORDER BY k.ord)
                FROM unnest(con.conkey) WITH ORDINALITY k(num, ord)
                JOIN pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = k.num),
               p.relname,
               (SELECT array_agg(a.attname ORDER BY k.ord)
                FROM unnest(con.confkey) WITH ORDINALITY k(num, ord)
                JOIN pg_attribute a ON a.attrelid = con.confrelid AND a.attnum = k.num)
        FROM pg_constraint con
        JOIN exposed c ON c.oid = con.conrelid
        JOIN exposed p ON p.oid = con.confrelid
        WHERE con.contype = 'f'
        ORDER BY con.conname)SQL");
    for (int i = 0; i < fks.rows(); ++i) {
        catalog->foreignKeys.push_back({fks.get(i, 0), fks.get(i, 1), parseTextArray(fks.get(i, 2)),
                                        fks.get(i, 3), parseTextArray(fks.get(i, 4))});
    }

    // Arguments fall back to proargtypes because proallargtypes is null when a function has only
    // input arguments; proargmodes is null then too and becomes an empty array. prokind 'f' leaves
    // out procedures, aggregates and window functions. Trigger functions and those taking internal
    // arguments are dropped because SQL cannot call them directly.
    auto procs = tx.exec(R"SQL(
        SELECT p.proname, p.proretset, p.provolatile, p.pronargdefaults,
               coalesce(p.proargnames, '{}'::text[]),
               coalesce(p.proargmodes::text[], '{}'::text[]),
               (SELECT array_agg(format_type(t, NULL) ORDER BY ord)
                FROM unnest(coalesce(p.proallargtypes, p.proargtypes::oid[])) WITH ORDINALITY u(t, ord)),
               rt.typname = 'void',
               rt.typrelid,
               (SELECT array_agg(a.attname ORDER BY a.attnum) FROM pg_attribute a
                WHERE a.attrelid = rt.typrelid AND a.attnum > 0 AND NOT a.attisdropped),
               (SELECT array_agg(format_type(a.atttypid, a.atttypmod) ORDER BY a.attnum)
                FROM pg_attribute a
                WHERE a.attrelid = rt.typrelid AND a.attnum > 0 AND NOT a.attisdropped),
               (SELECT c.relname FROM pg_class c JOIN pg_namespace cn ON cn.oid = c.relnamespace
                WHERE c.oid = rt.typrelid AND cn.nspname = 'public' AND c.relkind IN ('r', 'v', 'm', 'p'))
        FROM pg_proc p
        JOIN pg_namespace n ON n.oid = p.pronamespace
        JOIN pg_type rt ON rt.oid = p.prorettype
        WHERE n.nspname = 'public' AND p.prokind = 'f'
          AND NOT EXISTS (SELECT 1 FROM unnest(coalesce(p.proargtypes::oid[], '{}')) t
                          WHERE t IN ('trigger'::regtype, 'internal'::regtype))
          AND rt.typname <> 'trigger')SQL");
    for (int i = 0; i < procs.rows(); ++i) {
        Procedure proc;
        proc.name = procs.get(i, 0);
        proc.returnsSet = procs.get(i, 1) == "t";
        proc.isVolatile = procs.get(i, 2) == "v";
        // A count is enough, since PostgreSQL lets only the last input arguments have defaults.
        proc.defaults = std::stoi(procs.get(i, 3));
        auto names = parseTextArray(procs.get(i, 4));
        auto modes = parseTextArray(procs.get(i, 5));
        auto types =
            procs.isNull(i, 6) ? std::vector<std::string>{} : parseTextArray(procs.get(i, 6));
        proc.returnsVoid = procs.get(i, 7) == "t";
        bool unnamedInput = false;
        for (size_t k = 0; k < types.size(); ++k) {
            // A missing mode means input. Modes i, b and v (in, inout, variadic) are arguments,
            // and o, b and t (out, inout, table) are result columns, so an inout argument lands in
            // both lists. For f(a int, OUT b text) the modes {i,o} give the argument a and the
            // result column b.
            const std::string mode = k < modes.size() ? modes[k] : "i";
            const std::string name = k < names.size() ? names[k] : "";
            if (mode == "i" || mode == "b" || mode == "v") {
                if (name.empty()) {
                    unnamedInput = true;
                }
                proc.args.push_back({name, types[k]});
            }
            if (mode == "o" || mode == "b" || mode == "t") {
                proc.resultColumns.push_back({name, types[k]});
            }
        }
        if (unnamedInput) {
            continue; // only callable with named arguments
        }
        // A typrelid other than 0 means the function returns a composite type, whose own columns
        // then replace the list. Functions that return a plain record have typrelid 0 and keep the
        // columns gathered from their out arguments.
        if (procs.get(i, 8) != "0" && !procs.isNull(i, 9)) {
            proc.resultColumns.clear();
            auto colNames = parseTextArray(procs.get(i, 9));
            auto colTypes = parseTextArray(procs.get(i, 10));
            for (size_t k = 0; k < colNames.size() && k < colTypes.size(); ++k) {
                proc.resultColumns.push_back({colNames[k], colTypes[k]});
            }
        }
        // Must come after both sources of result columns. A function returning a scalar without
        // out arguments has none and counts as not returning rows.
        proc.returnsRows = !proc.resultColumns.empty();
        // Null unless the returned row type is that of a public table or view, in which case its
        // name is kept.
        if (!procs.isNull(i, 11)) {
            proc.resultTable = procs.get(i, 11);
        }
        catalog->procedures.emplace(proc.name, proc);
    }
    tx.commit();
    return catalog;
}

} // namespace lv
