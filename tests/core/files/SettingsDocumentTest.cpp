/*
 * Tests the settings document in four areas: the round trip from settingsDocumentText to
 * parseSettingsDocument for the 850 and 855 layouts, the typed keys and values written, and the
 * refusal of malformed documents with their exact problem text. They also cover
 * readSettingsDocument's checks on file kind and size, and the isSettingsDocumentName and isoDate
 * helpers. Most documents come from a parameter block shown in an EditorModel for a model and then
 * read back as a setting set. So the settings tested are what the editor holds for that model.
 */
#include "core/files/SettingsDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "core/params/Codecs.h"

namespace servoprog::params {
// Lets gtest print a SettingValue as name=text in failure messages; it must live in the value's
// own namespace to be found by lookup.
void PrintTo(const SettingValue& v, std::ostream* os) { *os << v.name << "=" << v.text; }
}  // namespace servoprog::params

namespace servoprog::files {
namespace {

using params::ServoModel;

// The document has no servo description (nullopt); its settings are what the editor shows for this
// model after being given the block.
SettingsDocument documentOfBlock(ServoModel model, const params::ParameterBlock& block) {
    params::EditorModel editor;
    params::showForModel(model, editor, block);
    return {model, std::nullopt, params::settingSetOf(editor, model)};
}

// Every value survives the trip through JSON text exactly, both layouts.
TEST(SettingsDocumentTest, TextAndBackGivesTheSameDocument) {
    // The fixed seed 3 makes the 600 random blocks the same on every run.
    std::mt19937 random(3);
    for (auto model : {ServoModel::Model850, ServoModel::Model855}) {
        for (int round = 0; round < 300; ++round) {
            params::ParameterBlock block{};
            for (auto& byte : block) byte = static_cast<std::uint8_t>(random());
            SettingsDocument document = documentOfBlock(model, block);
            // Every third round adds a servo description, so documents are read back both with and
            // without one.
            if (round % 3 == 0) document.servo = ServoDescription{"SERVO 1", "V010602", "2020-07-15"};
            const DocumentRead read = parseSettingsDocument(settingsDocumentText(document));
            ASSERT_EQ(read.result, DocumentRead::Ok) << read.problem;
            EXPECT_EQ(read.document.model, model);
            // Settings must match exactly, while only the presence of the servo description is
            // compared.
            EXPECT_EQ(read.document.settings, document.settings) << settingsDocumentText(document);
            EXPECT_EQ(read.document.servo.has_value(), document.servo.has_value());
        }
    }
}

// Only overload protection is changed from a fresh editor, so "overload" is true; the empty
// manufactured date is written as null.
TEST(SettingsDocumentTest, TheShapeIsTyped) {
    params::EditorModel editor;
    editor.setChecked(params::CheckBox::OverloadProtection, true);
    const SettingsDocument document{ServoModel::Model850, ServoDescription{"A", "V010602", ""},
                                    params::settingSetOf(editor, ServoModel::Model850)};
    const std::string text = settingsDocumentText(document);
    for (const char* expected : {"\"format\": 1,", "\"model\": 850,", "\"manufactured\": null", "\"angle\": 22,",
                                 "\"soft-start\": false,", "\"overload\": true,", "\"sensitivity\": \"high\",",
                                 "\"ppm-range\": \"500-2500\",", "\"l1-pwm\": 60.0,", "\"l3-time\": 10.5\n"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    }
    // The text ends with a newline.
    EXPECT_EQ(text.back(), '\n');
}

// The servo's name comes from the device: whatever its bytes, the text is JSON
// that reads back.
TEST(SettingsDocumentTest, AnyNameGivesValidJson) {
    // The names cover invalid UTF-8 bytes, a quote, a backslash and control characters, and valid
    // multi-byte UTF-8.
    for (const std::string& name : {std::string("\xff\xfe SERVO"), std::string("A\"B\\C\n\x01"), std::string("Gr\xc3\xbc\xc3\x9f")}) {
        const SettingsDocument document{ServoModel::Model855, ServoDescription{name, "V", "2021-01-02"}, {}};
        const DocumentRead read = parseSettingsDocument(settingsDocumentText(document));
        ASSERT_EQ(read.result, DocumentRead::Ok) << read.problem;
        ASSERT_TRUE(read.document.servo.has_value());
        // Names that are valid UTF-8 come back byte for byte; the one starting with 0xFF has its
        // two invalid bytes replaced.
        if (name.front() != '\xff') EXPECT_EQ(read.document.servo->name, name);
        else EXPECT_EQ(read.document.servo->name, "\xef\xbf\xbd\xef\xbf\xbd SERVO");  // U+FFFD twice
    }
}

TEST(SettingsDocumentTest, WhatIsNotAWholeDocumentIsRefusedWithItsReason) {
    struct Case {
        std::string text;
        const char* problem;
    };
    // A shared valid prefix, so each case below differs only in its settings object and what
    // follows it.
    const std::string head = R"({"format": 1, "model": 850, "settings": )";
    // Problems are compared word for word. Parse errors carry the JSON library's line, column and
    // message; an unknown key is echoed with control characters escaped as \x1B.
    const Case cases[] = {
        {"", "parse error at line 1, column 1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
        {"[1]", "a settings document is a JSON object"},
        {R"({"model": 850, "settings": {}})", "\"format\" is missing or not a number"},
        {R"({"format": 2, "model": 850, "settings": {}})", "format 2 is not the one this program reads (1)"},
        {R"({"format": 1, "settings": {}})", "\"model\" is missing or not a number"},
        {R"({"format": 1, "model": 760, "settings": {}})", "model 760 has no settings this program knows"},
        {R"({"format": 1, "model": 850})", "\"settings\" is missing or not an object"},
        {head + R"({"angel": 3}})", "settings: \"angel\" is no setting of model 850"},
        {head + R"({"proptl": 3}})", "settings: \"proptl\" is no setting of model 850"},
        {head + R"({"a\u001b[2Jb": 3}})", "settings: \"a\\x1B[2Jb\" is no setting of model 850"},
        {head + R"({"angle": "22"}})", "settings.angle: expected an integer, found string"},
        {head + R"({"angle": 22.5}})", "settings.angle: expected an integer, found 22.5"},
        {head + R"({"soft-start": "on"}})", "settings.soft-start: expected true or false, found string"},
        {head + R"({"sensitivity": 1}})", "settings.sensitivity: expected one of the names of sensitivity as a string, found a number"},
        {head + R"({"l1-pwm": null}})", "settings.l1-pwm: expected a number, found null"},
        {head + R"({"angle": 22, "angle": 23}})", "the key \"angle\" is given twice"},
        {head + R"({"angle": 22})", "parse error at line 1, column 54: syntax error while parsing object - unexpected end of input; expected '}'"},
        {R"({"format": 1, "model": 855, "servo": {"name": ")" + std::string("\xff") + R"("}, "settings": {}})",
         "parse error at line 1, column 48: syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last read: '\"\\xFF'"},
    };
    for (const Case& c : cases) {
        const DocumentRead read = parseSettingsDocument(c.text);
        EXPECT_EQ(read.result, DocumentRead::Invalid) << c.text;
        EXPECT_EQ(read.problem, c.problem) << c.text;
    }
    // Text one byte over kSettingsDocumentMaxSize is refused as TooLarge, even though it is only
    // spaces.
    EXPECT_EQ(parseSettingsDocument(std::string(kSettingsDocumentMaxSize + 1, ' ')).result, DocumentRead::TooLarge);
}

TEST(SettingsDocumentTest, ReadsOnlyRegularFiles) {
    // A random number in the folder name keeps concurrent runs apart.
    const auto folder = std::filesystem::temp_directory_path() / ("settings-document-test-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    // A folder is NotAFile, while a missing path is CannotOpen.
    EXPECT_EQ(readSettingsDocument(folder).result, DocumentRead::NotAFile);
    EXPECT_EQ(readSettingsDocument(folder / "missing.json").result, DocumentRead::CannotOpen);
    // The temporary ofstream is closed at the end of the statement, so the file is complete before
    // it is read.
    std::ofstream(folder / "a.json") << R"({"format": 1, "model": 855, "settings": {"pwm": 200, "inversion": true}})";
    const DocumentRead read = readSettingsDocument(folder / "a.json");
    ASSERT_EQ(read.result, DocumentRead::Ok) << read.problem;
    // Values become setting text: the integer 200 becomes "200", and true for inversion becomes
    // "on".
    EXPECT_EQ(read.document.settings, (params::SettingSet{{"pwm", "200"}, {"inversion", "on"}}));
    std::ofstream(folder / "big.json") << std::string(kSettingsDocumentMaxSize + 10, ' ');
    // The size bound also holds when reading from a file.
    EXPECT_EQ(readSettingsDocument(folder / "big.json").result, DocumentRead::TooLarge);
    std::filesystem::remove_all(folder);
}

TEST(SettingsDocumentTest, NamesAndDates) {
    // The extension test ignores case and any folders before the name; "json" without a dot is not
    // a settings document name.
    EXPECT_TRUE(isSettingsDocumentName("a/b/tuned.json"));
    EXPECT_TRUE(isSettingsDocumentName("TUNED.JSON"));
    EXPECT_FALSE(isSettingsDocumentName("tuned.svo"));
    EXPECT_FALSE(isSettingsDocumentName("json"));

    // Year/month/day becomes zero-padded ISO form; 2024 is a leap year, so February 29 is
    // accepted.
    EXPECT_EQ(isoDate("2020/7/15"), "2020-07-15");
    EXPECT_EQ(isoDate("2024/2/29"), "2024-02-29");
    // Days that don't exist, months out of range, numbers past their fields, trailing characters
    // and empty text all give "".
    for (const char* impossible : {"2023/2/29", "2020/0/1", "2020/13/1", "2020/4/31", "2255/255/255", "2020/7/15x", ""})
        EXPECT_EQ(isoDate(impossible), "") << impossible;
}

}  // namespace
}  // namespace servoprog::files
