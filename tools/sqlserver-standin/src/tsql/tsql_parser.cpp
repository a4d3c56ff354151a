/*
 * Parses a T-SQL batch into a list of Statement records by recursive descent over the tokenizer's
 * output. parseBatch tokenizes the text and hands the tokens to a Parser, which reads them through
 * the TokenCursor it privately inherits. batch loops until the end token, and statement dispatches
 * on the leading keyword to one method per statement form. Expressions descend through one method
 * per precedence level, from OR down to primary, building Expr trees. A single depth_ counter,
 * raised and lowered by NestingGuard at several of these levels, caps recursion and throws 191.
 * Where the grammar is not met the parser calls fail(), and other checks throw TsqlError with SQL
 * Server's numbers.
 */
#include "tsql/tsql_parser.h"

#include "tsql/tsql_errors.h"
#include "tsql/tsql_token_cursor.h"
#include "tsql/tsql_tokenizer.h"

#include <charconv>

namespace standin {
namespace {

// Words that cannot be a name without brackets.
constexpr std::string_view kReservedWords[] = {
    "ALL",    "AND",      "AS",      "ASC",    "BEGIN", "BETWEEN",  "BY",     "CASE",    "COLLATE",  "COMMIT",
    "CREATE", "DATABASE", "DEFAULT", "DELETE", "DESC",  "DISTINCT", "DROP",   "ELSE",    "END",      "EXISTS",
    "FROM",   "GROUP",    "HAVING",  "IF",     "IN",    "INNER",    "INSERT", "INTO",    "IS",       "JOIN",
    "KEY",    "LIKE",     "NOT",     "NULL",   "ON",    "OR",       "ORDER",  "PRIMARY", "ROLLBACK", "SELECT",
    "SET",    "TABLE",    "THEN",    "TOP",    "UNION", "UPDATE",   "VALUES", "WHERE",
};

// SET options accepted and ignored: they change nothing the engine does.
constexpr std::string_view kIgnoredOnOffOptions[] = {
    "ANSI_NULLS",        "ANSI_NULL_DFLT_ON", "ANSI_PADDING",
    "ANSI_WARNINGS",     "ARITHABORT",        "CONCAT_NULL_YIELDS_NULL",
    "QUOTED_IDENTIFIER", "XACT_ABORT",        "ANSI_DEFAULTS",
};

// Table hints about locks, which the engine's one lock per transaction already satisfies.
constexpr std::string_view kAcceptedTableHints[] = {
    "UPDLOCK",  "HOLDLOCK", "ROWLOCK",      "PAGLOCK",        "TABLOCK",
    "TABLOCKX", "XLOCK",    "SERIALIZABLE", "REPEATABLEREAD",
};

// This counts NestingGuard levels, not parentheses. Each parenthesised level passes through
// expression, notExpression and unaryExpression, costing three, so only about 65 nested
// parentheses fit under this cap.
constexpr int kMaximumNesting = 200;

bool isReserved(const Token& token)
{
    // Only bare words can be reserved; a bracketed [SELECT] arrives as a QuotedName and is always
    // usable as a name.
    if (token.kind != TokenKind::Word)
        return false;
    for (std::string_view word : kReservedWords)
        if (isKeyword(token, word))
            return true;
    return false;
}

bool isComparison(const Token& token)
{
    // Includes SQL Server's !< and !> forms, which the translator rewrites.
    static constexpr std::string_view kOperators[] = {"=", "<>", "!=", "<", "<=", ">", ">=", "!<", "!>"};
    for (std::string_view op : kOperators)
        if (isSymbol(token, op))
            return true;
    return false;
}

// The cursor is inherited privately so the token methods stay internal to the parser.
class Parser : private TokenCursor {
public:
    explicit Parser(std::vector<Token> tokens) : TokenCursor(std::move(tokens)) {}

    std::vector<Statement> batch()
    {
        std::vector<Statement> statements;
        // Stray or repeated semicolons are skipped, and an empty batch yields an empty vector.
        while (peek().kind != TokenKind::End) {
            if (acceptSymbol(";"))
                continue;
            statements.push_back(statement());
        }
        return statements;
    }

private:
    bool atName() const
    {
        // A bracketed name may be any word, but a bare word must not be reserved.
        return peek().kind == TokenKind::QuotedName ||
               (peek().kind == TokenKind::Word && !isReserved(peek()));
    }

    std::string name()
    {
        if (!atName())
            fail();
        return advance().text;
    }

    // A database name after USE, CREATE/DROP DATABASE: reserved words are names here.
    std::string databaseName()
    {
        if (peek().kind != TokenKind::Word && peek().kind != TokenKind::QuotedName)
            fail();
        return advance().text;
    }

    ObjectName objectName()
    {
        ObjectName object;
        object.parts.push_back(name());
        // A double dot leaves an empty part, so db..t gives {"db", "", "t"}. A fourth part, as in
        // a.b.c.d, throws 117.
        while (acceptSymbol(".")) {
            if (atName())
                object.parts.push_back(name());
            else if (isSymbol(peek(), "."))
                object.parts.emplace_back();
            else
                fail();
        }
        if (object.parts.size() > 3) {
            throw TsqlError(
                serverError(117, 15,
                            "The object name '" + object.text() +
                                "' contains more than the maximum number of prefixes. The maximum is 2."));
        }
        return object;
    }

    Statement statement()
    {
        // Every statement, including one nested under IF, counts toward the nesting cap.
        NestingGuard guard(depth_);
        const Token& first = peek();
        if (isKeyword(first, "SELECT"))
            return {select()};
        if (isKeyword(first, "INSERT"))
            return {insert()};
        if (isKeyword(first, "UPDATE"))
            return {update()};
        if (isKeyword(first, "DELETE"))
            return {remove()};
        // create returns a Statement itself because it yields either of two statement types.
        if (isKeyword(first, "CREATE"))
            return create();
        if (isKeyword(first, "DROP")) {
            advance();
            // DROP supports only DATABASE; DROP TABLE fails here.
            expectKeyword("DATABASE");
            return {DropDatabaseStatement{databaseName()}};
        }
        if (isKeyword(first, "USE")) {
            advance();
            return {UseStatement{databaseName()}};
        }
        if (isKeyword(first, "SET"))
            return {setOption()};
        // IF is accepted only in the DB_ID(...) IS [NOT] NULL form that ifDatabase parses.
        if (isKeyword(first, "IF"))
            return {ifDatabase()};
        fail();
    }

    SelectStatement select()
    {
        expectKeyword("SELECT");
        SelectStatement select;
        // DISTINCT sets the flag; ALL is accepted and changes nothing.
        if (acceptKeyword("DISTINCT"))
            select.distinct = true;
        else
            acceptKeyword("ALL");
        if (acceptKeyword("TOP"))
            select.top = topCount();
        // At least one item is required, so SELECT FROM t fails.
        do {
            select.items.push_back(selectItem());
        } while (acceptSymbol(","));
        if (acceptKeyword("FROM")) {
            select.from = tableRef();
            // INNER without JOIN fails, while JOIN alone is an inner join. Only one join is parsed
            // per SELECT.
            const bool inner = acceptKeyword("INNER");
            if (acceptKeyword("JOIN")) {
                TableRef joined = tableRef();
                expectKeyword("ON");
                select.join = JoinClause{std::move(joined), expression()};
            } else if (inner) {
                fail();
            }
        }
        if (acceptKeyword("WHERE"))
            select.where = expression();
        if (acceptKeyword("ORDER")) {
            expectKeyword("BY");
            do {
                // Each ORDER BY item is ascending unless DESC follows it; ASC is accepted and
                // changes nothing.
                OrderItem item{expression(), false};
                if (acceptKeyword("DESC"))
                    item.descending = true;
                else
                    acceptKeyword("ASC");
                select.orderBy.push_back(std::move(item));
            } while (acceptSymbol(","));
        }
        return select;
    }

    // TOP n or TOP (n)
    std::int64_t topCount()
    {
        // Both TOP 5 and TOP (5) are accepted. The token must be a number parsed in full, so TOP
        // 1.5 fails, and so does a value too large for int64.
        const bool parenthesised = acceptSymbol("(");
        const Token& token = advance();
        std::int64_t count = 0;
        const auto [end, error] =
            std::from_chars(token.text.data(), token.text.data() + token.text.size(), count);
        if (token.kind != TokenKind::Number || error != std::errc{} ||
            end != token.text.data() + token.text.size())
            fail();
        if (parenthesised)
            expectSymbol(")");
        return count;
    }

    SelectItem selectItem()
    {
        // A bare * yields a default-constructed item, with no expression and no alias.
        if (acceptSymbol("*"))
            return {};
        SelectItem item{expression(), std::nullopt};
        const bool explicitAlias = acceptKeyword("AS");
        // An alias can be a name or a string, as in SELECT a 'x'; AS with neither after it fails.
        if (atName() || peek().kind == TokenKind::String)
            item.alias = advance().text;
        else if (explicitAlias)
            fail();
        return item;
    }

    TableRef tableRef()
    {
        TableRef table{objectName(), std::nullopt};
        const bool explicitAlias = acceptKeyword("AS");
        // WITH is not reserved, so without this check FROM t WITH (UPDLOCK) would take WITH as the
        // table's alias.
        if (atName() && !atTableHints())
            table.alias = name();
        else if (explicitAlias)
            fail();
        tableHints();
        return table;
    }

    bool atTableHints() const { return isKeyword(peek(), "WITH") && isSymbol(peek(1), "("); }

    // WITH (UPDLOCK, HOLDLOCK): accepted and otherwise ignored, since a session's transaction
    // holds the whole engine until it ends, which is more than any of these locks asks for.
    void tableHints()
    {
        if (!atTableHints())
            return;
        // Skips WITH and the opening parenthesis already seen by atTableHints.
        advance();
        advance();
        do {
            if (peek().kind != TokenKind::Word)
                fail();
            const Token& hint = advance();
            bool known = false;
            // Each hint is matched in any letter case; anything else, such as NOLOCK, throws 321.
            for (std::string_view lock : kAcceptedTableHints)
                known = known || isKeyword(hint, lock);
            if (!known)
                throw TsqlError(serverError(321, 15, hint.text + " is not a recognized table hints option."));
        } while (acceptSymbol(","));
        expectSymbol(")");
    }

    InsertStatement insert()
    {
        expectKeyword("INSERT");
        // INTO is optional, as is the column list that follows.
        acceptKeyword("INTO");
        InsertStatement insert;
        insert.table = objectName();
        if (acceptSymbol("(")) {
            do {
                insert.columns.push_back(name());
            } while (acceptSymbol(","));
            expectSymbol(")");
        }
        // With INSERT ... SELECT the SELECT ends the statement, and no VALUES list is read.
        if (isKeyword(peek(), "SELECT")) {
            insert.select = std::make_unique<SelectStatement>(select());
            return insert;
        }
        expectKeyword("VALUES");
        // Several parenthesised rows may follow VALUES, separated by commas.
        do {
            expectSymbol("(");
            std::vector<ExprPtr> row;
            do {
                row.push_back(expression());
            } while (acceptSymbol(","));
            expectSymbol(")");
            insert.rows.push_back(std::move(row));
        } while (acceptSymbol(","));
        return insert;
    }

    UpdateStatement update()
    {
        expectKeyword("UPDATE");
        UpdateStatement update;
        // An UPDATE target is read as a name only; no alias or table hints are parsed.
        update.table.name = objectName();
        expectKeyword("SET");
        do {
            Assignment assignment;
            assignment.column = name();
            expectSymbol("=");
            assignment.value = expression();
            update.assignments.push_back(std::move(assignment));
        } while (acceptSymbol(","));
        if (acceptKeyword("WHERE"))
            update.where = expression();
        return update;
    }

    DeleteStatement remove()
    {
        expectKeyword("DELETE");
        // FROM is optional, so DELETE t and DELETE FROM t are the same.
        acceptKeyword("FROM");
        DeleteStatement remove;
        remove.table.name = objectName();
        if (acceptKeyword("WHERE"))
            remove.where = expression();
        return remove;
    }

    Statement create()
    {
        expectKeyword("CREATE");
        if (acceptKeyword("DATABASE"))
            return {CreateDatabaseStatement{databaseName()}};
        expectKeyword("TABLE");
        CreateTableStatement create;
        create.table = objectName();
        expectSymbol("(");
        do {
            // Positions count from 1 for the 2715 message.
            create.columns.push_back(columnDefinition(static_cast<int>(create.columns.size()) + 1));
        } while (acceptSymbol(","));
        expectSymbol(")");
        return {std::move(create)};
    }

    ColumnDefinition columnDefinition(int position)
    {
        ColumnDefinition column;
        column.name = name();
        if (peek().kind != TokenKind::Word)
            fail();
        // An unknown type throws 2715 with the type as written, e.g. "Column, parameter, or
        // variable #2: Cannot find data type foo.".
        const auto type = typeFromName(peek().text);
        if (!type) {
            throw TsqlError(serverError(2715, 16,
                                        "Column, parameter, or variable #" + std::to_string(position) +
                                            ": Cannot find data type " + peek().text + "."));
        }
        advance();
        // Text types without a length default to 1, so varchar means varchar(1); other types get
        // length 0.
        column.type = {*type, isTextType(*type) ? 1 : 0};
        // A length is read only for text types. After int, a "(" is left unread and create() then
        // fails while expecting ")".
        if (isTextType(*type) && acceptSymbol("(")) {
            column.type.length = textLength(column.name, *type);
            expectSymbol(")");
        }
        // NOT NULL clears nullable; NULL or nothing leaves the default.
        if (acceptKeyword("NOT")) {
            expectKeyword("NULL");
            column.nullable = false;
        } else {
            acceptKeyword("NULL");
        }
        return column;
    }

    int textLength(const std::string& column, SqlType type)
    {
        if (peek().kind != TokenKind::Number)
            fail();
        const std::string& digits = peek().text;
        int length = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
        // Non-digits, overflow, zero and negatives all fail, so varchar(0) is a syntax error.
        if (error != std::errc{} || end != digits.data() + digits.size() || length < 1)
            fail();
        // The limit is 4000 for national types and 8000 for others; varchar(9000) throws 131.
        const int maximum = isNationalTextType(type) ? 4000 : 8000;
        if (length > maximum) {
            throw TsqlError(serverError(131, 15,
                                        "The size (" + digits + ") given to the column '" + column +
                                            "' exceeds the maximum allowed for any data type (8000)."));
        }
        // The number is consumed only after the checks pass.
        advance();
        return length;
    }

    SetOptionStatement setOption()
    {
        expectKeyword("SET");
        // READ COMMITTED, READ UNCOMMITTED, REPEATABLE READ, SNAPSHOT and SERIALIZABLE are
        // accepted, and each yields an empty statement.
        if (acceptKeyword("TRANSACTION")) {
            expectKeyword("ISOLATION");
            expectKeyword("LEVEL");
            if (acceptKeyword("READ")) {
                if (!acceptKeyword("COMMITTED"))
                    expectKeyword("UNCOMMITTED");
            } else if (acceptKeyword("REPEATABLE")) {
                expectKeyword("READ");
            } else if (!acceptKeyword("SNAPSHOT")) {
                expectKeyword("SERIALIZABLE");
            }
            return {};
        }
        if (peek().kind != TokenKind::Word)
            fail();
        const Token& option = advance();
        if (isKeyword(option, "TEXTSIZE")) {
            // TEXTSIZE takes a number with an optional minus, as in SET TEXTSIZE -1, and the value
            // is discarded.
            acceptSymbol("-");
            if (peek().kind != TokenKind::Number)
                fail();
            advance();
            return {};
        }
        for (std::string_view known : kIgnoredOnOffOptions) {
            if (isKeyword(option, known)) {
                // Each listed option must be followed by ON or OFF.
                if (!acceptKeyword("ON"))
                    expectKeyword("OFF");
                return {};
            }
        }
        // Anything else, such as SET NOCOUNT ON, throws 195.
        throw TsqlError(serverError(195, 15, "'" + option.text + "' is not a recognized SET option."));
    }

    IfDatabaseStatement ifDatabase()
    {
        expectKeyword("IF");
        IfDatabaseStatement guard;
        expectKeyword("DB_ID");
        expectSymbol("(");
        // The argument must be a string literal, as in IF DB_ID('x') IS NULL CREATE DATABASE x.
        if (peek().kind != TokenKind::String)
            fail();
        guard.database = advance().text;
        expectSymbol(")");
        expectKeyword("IS");
        // IS NOT NULL runs the statement when the database exists, and IS NULL runs it when it
        // does not.
        guard.runWhenExists = acceptKeyword("NOT");
        expectKeyword("NULL");
        // The guarded statement is parsed by statement(), so nested IFs count toward the nesting
        // cap.
        guard.then = std::make_unique<Statement>(statement());
        return guard;
    }

    // Bounds the recursion of nested parentheses and operators, so no text exhausts the stack.
    class NestingGuard {
    public:
        explicit NestingGuard(int& depth) : depth_(depth)
        {
            // The counter is raised before the check, and the destructor lowers it on every exit
            // of a fully built guard, including exceptions from deeper levels.
            if (++depth_ > kMaximumNesting) {
                throw TsqlError(
                    serverError(191, 15,
                                "Some part of your SQL statement is nested too deeply. Rewrite the "
                                "query or break it up into smaller queries."));
            }
        }
        ~NestingGuard() { --depth_; }
        // Copying is deleted so that no copy could decrement the shared counter a second time.
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;

    private:
        int& depth_;
    };

    // Expressions, loosest binding first: OR, AND, NOT, comparison, + -, * / %, unary.
    ExprPtr expression()
    {
        NestingGuard guard(depth_);
        return orExpression();
    }

    static ExprPtr binary(std::string op, ExprPtr left, ExprPtr right)
    {
        auto node = std::make_unique<Expr>();
        node->kind = Expr::Kind::Binary;
        node->text = std::move(op);
        node->operands.push_back(std::move(left));
        node->operands.push_back(std::move(right));
        return node;
    }

    static ExprPtr unary(std::string op, ExprPtr operand)
    {
        auto node = std::make_unique<Expr>();
        node->kind = Expr::Kind::Unary;
        node->text = std::move(op);
        node->operands.push_back(std::move(operand));
        return node;
    }

    ExprPtr orExpression()
    {
        ExprPtr left = andExpression();
        // Chains are left-associative: a OR b OR c becomes (a OR b) OR c, and AND binds tighter,
        // so a OR b AND c is a OR (b AND c).
        while (acceptKeyword("OR"))
            left = binary("OR", std::move(left), andExpression());
        return left;
    }

    ExprPtr andExpression()
    {
        ExprPtr left = notExpression();
        while (acceptKeyword("AND"))
            left = binary("AND", std::move(left), notExpression());
        return left;
    }

    ExprPtr notExpression()
    {
        NestingGuard guard(depth_);
        // NOT NOT x recurses once per NOT, and each level counts toward the cap.
        if (acceptKeyword("NOT"))
            return unary("NOT", notExpression());
        return comparison();
    }

    ExprPtr comparison()
    {
        ExprPtr left = additive();
        // Only one comparison is taken per level, so in a = b = c the second "=" is left unread
        // and a later step fails on it.
        if (isComparison(peek())) {
            std::string op = advance().text;
            return binary(std::move(op), std::move(left), additive());
        }
        // IS [NOT] NULL follows an additive expression instead of a comparison, so a = b IS NULL
        // is not accepted as a whole.
        if (acceptKeyword("IS")) {
            auto node = std::make_unique<Expr>();
            node->kind = Expr::Kind::IsNull;
            node->negated = acceptKeyword("NOT");
            expectKeyword("NULL");
            node->operands.push_back(std::move(left));
            return node;
        }
        return left;
    }

    ExprPtr additive()
    {
        ExprPtr left = multiplicative();
        // Left-associative: 10 - 3 - 2 parses as (10 - 3) - 2, which is 5.
        while (isSymbol(peek(), "+") || isSymbol(peek(), "-")) {
            std::string op = advance().text;
            left = binary(std::move(op), std::move(left), multiplicative());
        }
        return left;
    }

    ExprPtr multiplicative()
    {
        ExprPtr left = unaryExpression();
        // Multiplication, division and modulo bind tighter than + and -, so 1 + 2 * 3 parses as 1
        // + (2 * 3).
        while (isSymbol(peek(), "*") || isSymbol(peek(), "/") || isSymbol(peek(), "%")) {
            std::string op = advance().text;
            left = binary(std::move(op), std::move(left), unaryExpression());
        }
        return left;
    }

    ExprPtr unaryExpression()
    {
        NestingGuard guard(depth_);
        // Unary signs bind tightest, so -a * b is (-a) * b, and --5 nests two unary nodes.
        if (isSymbol(peek(), "-") || isSymbol(peek(), "+")) {
            std::string op = advance().text;
            return unary(std::move(op), unaryExpression());
        }
        return primary();
    }

    ExprPtr primary()
    {
        auto node = std::make_unique<Expr>();
        const Token& token = peek();
        if (token.kind == TokenKind::Number) {
            // A number containing a point or an exponent letter is Decimal, so 1e3 is Decimal and
            // 42 is Integer.
            const bool whole = token.text.find_first_of(".eE") == std::string::npos;
            node->kind = whole ? Expr::Kind::Integer : Expr::Kind::Decimal;
            node->text = advance().text;
            return node;
        }
        if (token.kind == TokenKind::String) {
            node->kind = Expr::Kind::String;
            node->national = token.national;
            node->text = advance().text;
            return node;
        }
        // For NULL the node is returned without any kind or text being set.
        if (acceptKeyword("NULL"))
            return node;
        // Parentheses create no node of their own; the inner tree is returned in their place.
        if (acceptSymbol("(")) {
            ExprPtr inner = expression();
            expectSymbol(")");
            return inner;
        }
        // An unreserved word followed by "(" is a call, such as MAX(a) or GETDATE(); the function
        // name is checked only by the translator.
        if (token.kind == TokenKind::Word && !isReserved(token) && isSymbol(peek(1), "("))
            return call();
        // Anything else must be a possibly multi-part column name, and objectName fails on any
        // token that is not a name.
        node->kind = Expr::Kind::Column;
        node->name = objectName();
        return node;
    }

    ExprPtr call()
    {
        auto node = std::make_unique<Expr>();
        node->kind = Expr::Kind::Call;
        node->text = advance().text;
        expectSymbol("(");
        // COUNT(*) sets star with no operands, and empty parentheses give zero operands; otherwise
        // a comma-separated list of expressions is read.
        if (acceptSymbol("*")) {
            node->star = true;
        } else if (!isSymbol(peek(), ")")) {
            do {
                node->operands.push_back(expression());
            } while (acceptSymbol(","));
        }
        expectSymbol(")");
        return node;
    }

    // Shared by every NestingGuard this parser creates.
    int depth_ = 0;
};

}  // namespace

std::vector<Statement> parseBatch(std::string_view sql)
{
    // Each batch gets a fresh Parser, so depth_ starts at zero.
    return Parser(tokenize(sql)).batch();
}

}  // namespace standin
