#ifndef TOLVAN_TESTS_RECORDINGOBJECT_H
#define TOLVAN_TESTS_RECORDINGOBJECT_H

#include "automation/Object.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace automation::testing {

// One member call that reached a recording object.
struct RecordedCall
{
    enum class Kind { Get, Set, Call };
    Kind kind;
    QString path;   // the object it was made on: oExcel.worksheets(1s).range("A5")
    QString member; // as the caller spelled it
    std::vector<Variant> args;
    std::vector<NamedArg> named;
    Variant value; // for a set
    bool failed = false;

    // One line: get oExcel.worksheets.Count / set oExcel...Value = "x" /
    // call oExcel.workbooks.Add() ; failed calls end in " !failed".
    QString line() const;
};

class RecordingObject;

// A stand-in for an automation server that logs every call made on the
// objects it hands out and fails the calls a test chooses. A property read
// yields a fresh child object whose path extends its parent's, unless the
// test gave that read an answer; so does a method call (its path ends in "()").
class Recorder : public std::enable_shared_from_this<Recorder>
{
public:
    static std::shared_ptr<Recorder> create();

    // The root object, logged under `name`.
    ObjectRef root(const QString& name = QStringLiteral("oExcel"));

    // Every call that fails this rule fails and is logged as failed.
    void failWhen(std::function<bool(const RecordedCall&)> rule);
    // Fails calls whose line (without the failed mark) contains `fragment`.
    void failLinesContaining(const QString& fragment);

    // The value a read or a call yields; `getLine` is its line without "get "
    // or "call ", as in "oExcel.worksheets.Count". Letter case counts.
    void answer(const QString& getLine, Variant value);

    const std::vector<RecordedCall>& calls() const { return m_calls; }
    QStringList lines() const;
    // Only the sets and calls, the steps that change something.
    QStringList changes() const;
    void clear() { m_calls.clear(); }

private:
    friend class RecordingObject;
    Result record(RecordedCall call, const QString& childPath);

    std::vector<RecordedCall> m_calls;
    std::vector<std::function<bool(const RecordedCall&)>> m_rules;
    std::map<QString, Variant> m_answers;
};

// An object handed out by a Recorder; its path names how it was reached. It
// holds its recorder weakly: the log keeps objects passed as arguments, and a
// strong reference back would make a cycle that is never freed.
class RecordingObject final : public Object
{
public:
    RecordingObject(std::shared_ptr<Recorder> recorder, QString path);

    Result get(QStringView member, std::span<const Variant> index = {}) override;
    Result set(QStringView member, const Variant& value) override;
    Result call(QStringView member, std::span<const Variant> args = {}, std::span<const NamedArg> named = {}) override;

    const QString& path() const { return m_path; }

private:
    Result record(RecordedCall call, const QString& childPath);

    std::weak_ptr<Recorder> m_recorder;
    QString m_path;
};

// A value as the log shows it; a recording object shows as its path.
QString describeValue(const Variant& value);

} // namespace automation::testing

#endif
