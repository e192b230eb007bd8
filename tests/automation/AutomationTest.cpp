/*
 * Checks how variants hold, describe and give up their values, how member and class names are
 * matched, and how a path of reads is walked. Where calls have to be watched, a test makes its own
 * Recorder, takes a root object from it and compares the lines logged for the calls made through
 * that object. Variants appear in those lines as their describe() text, so the spellings checked
 * first are the ones the later expectations are built from.
 */
#include "RecordingObject.h"

#include "automation/ClassRegistry.h"

#include <gtest/gtest.h>

using namespace automation;
using automation::testing::Recorder;

TEST(Variant, HoldsEachKindAndDescribesIt)
{
    EXPECT_TRUE(Variant().isEmpty());
    EXPECT_EQ(Variant("A5").text(), QStringLiteral("A5"));
    EXPECT_TRUE(Variant(std::int16_t(5)).isInt16());
    EXPECT_FALSE(Variant(std::int16_t(5)).isDouble());
    // The trailing s marks a 16-bit integer in recorded lines too, as in worksheets(1s).
    EXPECT_EQ(Variant(std::int16_t(5)).describe(), QStringLiteral("5s"));
    EXPECT_EQ(Variant(123.45).describe(), QStringLiteral("123.45"));
    EXPECT_EQ(Variant(true).describe(), QStringLiteral("true"));
    EXPECT_EQ(Variant(QStringLiteral("x")).describe(), QStringLiteral("\"x\""));
    EXPECT_EQ(Variant(ObjectRef()).describe(), QStringLiteral("<nothing>"));
}

TEST(Variant, AnObjectIsTakenFromAVariantAboutToGo)
{
    // Taken, the object is the same one and no copy of it stays behind;
    // read from a variant that stays, it is shared; other kinds give none.
    const auto recorder = Recorder::create();
    const ObjectRef object = recorder->root();
    const long before = object.use_count();
    Variant kept(object);
    // Any handle object() returns here is gone when the statement ends, so the next count sees
    // only the reference kept holds.
    EXPECT_EQ(kept.object(), object);
    EXPECT_EQ(object.use_count(), before + 1);
    Variant going(object);
    // The move is what lets the variant give its reference away; one left behind in going would
    // make the count before + 3.
    const ObjectRef taken = std::move(going).object();
    EXPECT_EQ(taken, object);
    EXPECT_EQ(object.use_count(), before + 2); // kept and taken
    EXPECT_EQ(Variant(true).object(), nullptr);
    EXPECT_EQ(Variant(QStringLiteral("A1")).object(), nullptr);
    EXPECT_EQ(Variant(std::int16_t(3)).object(), nullptr);
}

TEST(MemberNames, MatchWithoutLetterCase)
{
    EXPECT_TRUE(isMember(u"displayalerts", QLatin1StringView("DisplayAlerts")));
    EXPECT_TRUE(isMember(u"AUTOFIT", QLatin1StringView("AutoFit")));
    // One letter too many: a comparison that stopped at the end of the shorter name would accept
    // this.
    EXPECT_FALSE(isMember(u"AutoFits", QLatin1StringView("AutoFit")));
}

TEST(ClassRegistry, AttachAndStartReachTheRegisteredBackend)
{
    auto recorder = Recorder::create();
    ClassRegistry registry;
    registry.registerClass(QStringLiteral("Excel.Application"),
                           {[] { return Result::failure(QStringLiteral("none running")); },
                            [recorder] { return Result::success(Variant(recorder->root())); }});
    // False because the first function, the one attach runs, reports a failure. The start below,
    // spelled in capitals, is what shows that class names are found whatever their letter case.
    EXPECT_FALSE(registry.attach(QStringLiteral("excel.application")));
    const Result started = registry.start(QStringLiteral("EXCEL.APPLICATION"));
    ASSERT_TRUE(started);
    EXPECT_TRUE(started.value.object());
    EXPECT_FALSE(registry.start(QStringLiteral("Word.Application")));
    EXPECT_FALSE(ClassRegistry().attach(QStringLiteral("Excel.Application")));
}

TEST(Recorder, LogsPathsAndInjectsFailuresWithoutBreaking)
{
    auto recorder = Recorder::create();
    recorder->answer(QStringLiteral("oExcel.worksheets.Count"), Variant(std::int16_t(3)));
    // The fragment includes .Value, so fetching the B5 cell still succeeds and only the set made
    // on it is refused.
    recorder->failLinesContaining(QStringLiteral("range(\"B5\").Value"));
    ObjectRef excel = recorder->root();

    const Result count = getPath(excel, {{QLatin1StringView("worksheets")}, {QLatin1StringView("Count")}});
    ASSERT_TRUE(count);
    EXPECT_EQ(count.value.toInt16(), 3);

    const Result a5 = getPath(
        excel, {{QLatin1StringView("worksheets"), {std::int16_t(1)}}, {QLatin1StringView("range"), {Variant("A5")}}});
    ASSERT_TRUE(a5);
    EXPECT_TRUE(a5.value.object()->set(u"Value", Variant("x")));
    const Result b5 = getPath(
        excel, {{QLatin1StringView("worksheets"), {std::int16_t(1)}}, {QLatin1StringView("range"), {Variant("B5")}}});
    EXPECT_FALSE(b5.value.object()->set(u"Value", Variant("y")));
    const NamedArg fileName{QStringLiteral("FileName"), Variant("/tmp/x.xls")};
    EXPECT_TRUE(excel->call(u"SaveAs", {}, std::span(&fileName, 1)));

    // The refused set stays in the log with its mark, and SaveAs after it succeeds: an injected
    // failure affects only the calls its rule matches.
    EXPECT_EQ(recorder->changes(), (QStringList{
                                       QStringLiteral("set oExcel.worksheets(1s).range(\"A5\").Value = \"x\""),
                                       QStringLiteral("set oExcel.worksheets(1s).range(\"B5\").Value = \"y\" !failed"),
                                       QStringLiteral("call oExcel.SaveAs(FileName:=\"/tmp/x.xls\")"),
                                   }));
    EXPECT_EQ(recorder->lines().front(), QStringLiteral("get oExcel.worksheets"));
}

TEST(GetPath, FailsOnAnEmptyRootOrAFailedStep)
{
    EXPECT_FALSE(getPath(ObjectRef(), {{QLatin1StringView("worksheets")}}));
    auto recorder = Recorder::create();
    recorder->failLinesContaining(QStringLiteral("get oExcel.workbooks"));
    EXPECT_FALSE(getPath(recorder->root(), {{QLatin1StringView("workbooks")}, {QLatin1StringView("Count")}}));
    // The refused read is logged and ends the walk, so Count is not asked for.
    EXPECT_EQ(recorder->lines().size(), 1);
}
