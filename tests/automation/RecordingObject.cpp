/*
 * Turns member calls into log entries and decides what each one yields: an injected failure, a
 * prepared answer or a new child object. The get, set and call methods pack their arguments into a
 * RecordedCall and pass it, with the path a child would have, through the object's weak link to
 * Recorder::record, which settles the outcome and appends the entry. Lines are built from the
 * entries on demand. Rules made from a fragment and the keys of answers rest on the same line()
 * text, so changing its format changes what they match.
 */
#include "RecordingObject.h"

namespace automation::testing {

QString describeValue(const Variant& value)
{
    if (value.isObject()) {
        // A null reference or an object of another class fails the cast and is left to describe(),
        // which gives <nothing> for null.
        if (auto recorded = std::dynamic_pointer_cast<RecordingObject>(value.object())) {
            return recorded->path();
        }
    }
    return value.describe();
}

namespace {
// Positional arguments come first, then named ones as name:=value; an object passed to Move shows
// as after:=oExcel.worksheets(3s).
QString argumentList(const std::vector<Variant>& args, const std::vector<NamedArg>& named)
{
    QStringList parts;
    for (const Variant& a : args) {
        parts << describeValue(a);
    }
    for (const NamedArg& n : named) {
        parts << n.name + QStringLiteral(":=") + describeValue(n.value);
    }
    return parts.join(QStringLiteral(", "));
}
} // namespace

QString RecordedCall::line() const
{
    QString text;
    switch (kind) {
    case Kind::Get:
        text = QStringLiteral("get ") + path + QLatin1Char('.') + member;
        // A read without an index gets no parentheses, which keeps worksheets and worksheets(1s)
        // apart both in the log and as answer keys.
        if (!args.empty()) {
            text += QLatin1Char('(') + argumentList(args, {}) + QLatin1Char(')');
        }
        break;
    case Kind::Set:
        text = QStringLiteral("set ") + path + QLatin1Char('.') + member + QStringLiteral(" = ") + describeValue(value);
        break;
    case Kind::Call:
        text = QStringLiteral("call ") + path + QLatin1Char('.') + member + QLatin1Char('(') + argumentList(args, named)
               + QLatin1Char(')');
        break;
    }
    if (failed) {
        text += QStringLiteral(" !failed");
    }
    return text;
}

std::shared_ptr<Recorder> Recorder::create()
{
    // A shared_ptr has to own the recorder from the start, since root() and record() call
    // shared_from_this().
    return std::shared_ptr<Recorder>(new Recorder());
}

ObjectRef Recorder::root(const QString& name)
{
    // The object doesn't keep the recorder alive; whoever uses it must hold the recorder as well.
    return std::make_shared<RecordingObject>(shared_from_this(), name);
}

void Recorder::failWhen(std::function<bool(const RecordedCall&)> rule)
{
    m_rules.push_back(std::move(rule));
}

void Recorder::failLinesContaining(const QString& fragment)
{
    failWhen([fragment](const RecordedCall& call) { return call.line().contains(fragment); });
}

void Recorder::answer(const QString& getLine, Variant value)
{
    m_answers[getLine] = std::move(value);
}

QStringList Recorder::lines() const
{
    QStringList out;
    for (const RecordedCall& c : m_calls) {
        out << c.line();
    }
    return out;
}

QStringList Recorder::changes() const
{
    QStringList out;
    for (const RecordedCall& c : m_calls) {
        if (c.kind != RecordedCall::Kind::Get) {
            out << c.line();
        }
    }
    return out;
}

Result Recorder::record(RecordedCall call, const QString& childPath)
{
    // Rules are tried in the order they were added, up to the first match, and before the answers,
    // so a failure wins over a prepared value. A rule that counts its calls therefore misses those
    // an earlier rule refused.
    for (const auto& rule : m_rules) {
        if (rule(call)) {
            call.failed = true;
            m_calls.push_back(std::move(call));
            return Result::failure(QStringLiteral("injected failure"));
        }
    }
    // Kind and key have to be read before the call is moved into the log. The key is all the text
    // after the first space, so spaces inside arguments stay in it.
    const RecordedCall::Kind kind = call.kind;
    const QString key = call.line().section(QLatin1Char(' '), 1); // without "get " or "call "
    m_calls.push_back(std::move(call));
    if (kind == RecordedCall::Kind::Set) {
        return Result::success();
    }
    const auto answer = m_answers.find(key);
    if (answer != m_answers.end()) {
        return Result::success(answer->second);
    }
    // Reading the same path twice gives two distinct objects with equal paths.
    return Result::success(Variant(ObjectRef(std::make_shared<RecordingObject>(shared_from_this(), childPath))));
}

RecordingObject::RecordingObject(std::shared_ptr<Recorder> recorder, QString path)
    : m_recorder(std::move(recorder))
    , m_path(std::move(path))
{
}

Result RecordingObject::get(QStringView member, std::span<const Variant> index)
{
    RecordedCall c{RecordedCall::Kind::Get, m_path, member.toString(), {index.begin(), index.end()}, {}, {}, false};
    // Must be built while c still holds its arguments, before the move below. Reading worksheets
    // with index 1 on oExcel gives oExcel.worksheets(1s).
    QString child = m_path + QLatin1Char('.') + member.toString();
    if (!index.empty()) {
        child += QLatin1Char('(') + argumentList(c.args, {}) + QLatin1Char(')');
    }
    return record(std::move(c), child);
}

Result RecordingObject::record(RecordedCall call, const QString& childPath)
{
    // The locked pointer keeps the recorder alive for the whole call; an object that outlived its
    // recorder reports a failure instead.
    const std::shared_ptr<Recorder> recorder = m_recorder.lock();
    if (!recorder) {
        return Result::failure(QStringLiteral("the recorder is gone"));
    }
    return recorder->record(std::move(call), childPath);
}

Result RecordingObject::set(QStringView member, const Variant& value)
{
    // The child path can stay empty because a set returns before one would be used.
    return record({RecordedCall::Kind::Set, m_path, member.toString(), {}, {}, value, false}, {});
}

Result RecordingObject::call(QStringView member, std::span<const Variant> args, std::span<const NamedArg> named)
{
    RecordedCall c{RecordedCall::Kind::Call,
                   m_path,
                   member.toString(),
                   {args.begin(), args.end()},
                   {named.begin(), named.end()},
                   {},
                   false};
    // Arguments are left out of the path, though the logged line has them, so calls that differ
    // only in arguments yield children with equal paths.
    const QString child = m_path + QLatin1Char('.') + member.toString() + QStringLiteral("()");
    return record(std::move(c), child);
}

} // namespace automation::testing
