#include "settings/remote_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace brenvoly {
namespace {

constexpr const char* kAllKeys =
    "`startWithWindows`, `keepRunningWhenClosed`, `openMinimized`, `openMinimizedConfigured`, `theme`, "
    "`remoteAccessEnabled`, `accessMode`, `lockAfterUnattendedSession`, `screenView`, `remoteInput`, "
    "`clipboardText`, `fileTransfer`, `screenshots`, `sessionRecording`, `qualityProfile`, `videoAcceleration`";

RemoteSettings with(std::function<void(RemoteSettings&)> change) {
  RemoteSettings settings;
  change(settings);
  return settings;
}

struct ReadCase {
  std::string text;
  RemoteSettings expected;
};

// Reads the same text both ways: from text, and from the value a framework parser makes of it.
void expect_reads(const ReadCase& c) {
  SCOPED_TRACE(c.text);
  const auto from_text = read_remote_settings_fields(c.text);
  ASSERT_TRUE(from_text) << from_text.error();
  EXPECT_EQ(*from_text, c.expected);
  const auto from_value = read_remote_settings_value(nlohmann::json::parse(c.text));
  ASSERT_TRUE(from_value) << from_value.error();
  EXPECT_EQ(*from_value, c.expected);
}

TEST(RemoteSettingsRead, TakesObjectsAndArraysWithDefaultsForWhatIsLeftOut) {
  const ReadCase cases[] = {
      {"{}", RemoteSettings{}},
      {"[]", RemoteSettings{}},
      {R"({"remoteInput":false})", with([](auto& s) { s.remoteInput = false; })},
      {"[true,false,true]", with([](auto& s) {
         s.keepRunningWhenClosed = false;
         s.openMinimized = true;
       })},
      {R"({"theme":"dark"})", with([](auto& s) { s.theme = ThemePreference::dark; })},
      {R"({"theme":{"light":null},"accessMode":"code_and_approval"})", with([](auto& s) {
         s.theme = ThemePreference::light;
         s.accessMode = AccessMode::code_and_approval;
       })},
      {R"({"videoAcceleration":"software","qualityProfile":"low_bandwidth","sessionRecording":true,)"
       R"("screenshots":true,"fileTransfer":true,"clipboardText":true,"remoteInput":false,"screenView":false,)"
       R"("lockAfterUnattendedSession":true,"accessMode":"access_code","remoteAccessEnabled":false,)"
       R"("theme":"light","openMinimizedConfigured":true,"openMinimized":true,"keepRunningWhenClosed":false,)"
       R"("startWithWindows":false})",
       RemoteSettings{false, false, true, true, ThemePreference::light, false, AccessMode::access_code, true, false,
                      false, true, true, true, true, QualityProfile::low_bandwidth, VideoAcceleration::software}},
      {R"([false,false,true,true,"light",false,"access_code",true,false,false,true,true,true,true,)"
       R"("balanced",{"hardware":null}])",
       RemoteSettings{false, false, true, true, ThemePreference::light, false, AccessMode::access_code, true, false,
                      false, true, true, true, true, QualityProfile::balanced, VideoAcceleration::hardware}},
  };
  for (const auto& c : cases) expect_reads(c);
}

struct RefusedCase {
  std::string text;
  std::string text_error;
  std::string value_error;  // empty: the parsed value reads
};

TEST(RemoteSettingsRead, RefusesWhatIsNotASettingsRecord) {
  const RefusedCase cases[] = {
      {R"({"StartWithWindows":true})",
       std::string("unknown field `StartWithWindows`, expected one of ") + kAllKeys + " at line 1 column 19",
       std::string("unknown field `StartWithWindows`, expected one of ") + kAllKeys},
      {R"({"remoteInput":true,"extra":{}})",
       std::string("unknown field `extra`, expected one of ") + kAllKeys + " at line 1 column 27",
       std::string("unknown field `extra`, expected one of ") + kAllKeys},
      {R"({"theme":"dark","theme":"dark"})", "duplicate field `theme` at line 1 column 23", ""},
      {R"({"theme":{"dark":true}})", "invalid type: boolean `true`, expected unit at line 1 column 21",
       "invalid type: boolean `true`, expected unit"},
      {R"({"theme":"Dark"})", "unknown variant `Dark`, expected one of `system`, `dark`, `light` at line 1 column 15",
       "unknown variant `Dark`, expected one of `system`, `dark`, `light`"},
      {R"({"screenView":null})", "invalid type: null, expected a boolean at line 1 column 18",
       "invalid type: null, expected a boolean"},
      {R"({"screenView":0})", "invalid type: integer `0`, expected a boolean at line 1 column 15",
       "invalid type: integer `0`, expected a boolean"},
      {R"({"screenView":1})", "invalid type: integer `1`, expected a boolean at line 1 column 15",
       "invalid type: integer `1`, expected a boolean"},
      {R"({"screenView":"true"})", "invalid type: string \"true\", expected a boolean at line 1 column 20",
       "invalid type: string \"true\", expected a boolean"},
      {"[true,true,false,false,\"system\",true,\"ask_every_time\",false,true,true,false,false,false,false,"
       "\"automatic\",\"automatic\",true]",
       "trailing characters at line 1 column 119", "invalid length 17, expected fewer elements in array"},
      {"null", "invalid type: null, expected struct RemoteSettings at line 1 column 4",
       "invalid type: null, expected struct RemoteSettings"},
      {"true", "invalid type: boolean `true`, expected struct RemoteSettings at line 1 column 4",
       "invalid type: boolean `true`, expected struct RemoteSettings"},
      {"7", "invalid type: integer `7`, expected struct RemoteSettings at line 1 column 1",
       "invalid type: integer `7`, expected struct RemoteSettings"},
      {R"("{}")", "invalid type: string \"{}\", expected struct RemoteSettings at line 1 column 4",
       "invalid type: string \"{}\", expected struct RemoteSettings"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto from_text = read_remote_settings_fields(c.text);
    ASSERT_FALSE(from_text);
    EXPECT_EQ(from_text.error(), c.text_error);
    const auto from_value = read_remote_settings_value(nlohmann::json::parse(c.text));
    if (c.value_error.empty()) {
      EXPECT_TRUE(from_value) << from_value.error();
    } else {
      ASSERT_FALSE(from_value);
      EXPECT_EQ(from_value.error(), c.value_error);
    }
  }
}

TEST(RemoteSettingsRead, TextMustBeOneCompleteJsonValue) {
  for (const std::string text : {"{} {}", "{}x", "{\"theme\":\"dark\"", "", "{\"theme\":\"dark\",}"}) {
    SCOPED_TRACE(text);
    const auto result = read_remote_settings_fields(text);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find(" at line "), std::string::npos);
  }
  EXPECT_TRUE(read_remote_settings_fields("\r\n{}\n\t "));
}

struct NormalizeCase {
  const char* name;
  RemoteSettings input;
  RemoteSettings expected;
};

TEST(RemoteSettingsNormalize, ForcesTheSettingsNotAvailableYet) {
  const RemoteSettings everything_changed{false, false, true, true, ThemePreference::dark, false,
                                          AccessMode::code_and_approval, true, false, false, true, true, true, true,
                                          QualityProfile::quality, VideoAcceleration::hardware};
  const NormalizeCase cases[] = {
      {"default", RemoteSettings{}, RemoteSettings{}},
      {"everything changed", everything_changed,
       RemoteSettings{false, false, true, true, ThemePreference::system, false, AccessMode::ask_every_time, false,
                      false, false, false, false, false, false, QualityProfile::automatic,
                      VideoAcceleration::automatic}},
      {"minimised without the choice made", with([](auto& s) { s.openMinimized = true; }), RemoteSettings{}},
      {"minimised by choice",
       with([](auto& s) { s.openMinimized = s.openMinimizedConfigured = true; }),
       with([](auto& s) { s.openMinimized = s.openMinimizedConfigured = true; })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto once = normalize_remote_settings(c.input);
    EXPECT_EQ(once, c.expected);
    EXPECT_EQ(normalize_remote_settings(once), once);
  }
}

TEST(RemoteSettingsNormalize, DarkThemeReadFromTextIsWrittenAsSystem) {
  const auto read = read_remote_settings_fields(R"({"theme":"dark"})");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->theme, ThemePreference::dark);
  const auto written = remote_settings_to_json(normalize_remote_settings(*read));
  EXPECT_NE(written.find(R"("theme":"system")"), std::string::npos);
}

TEST(RemoteSettingsEncode, CompactAndIndentedFormsOfTheDefaultRecord) {
  EXPECT_EQ(remote_settings_to_json(RemoteSettings{}),
            R"({"startWithWindows":true,"keepRunningWhenClosed":true,"openMinimized":false,)"
            R"("openMinimizedConfigured":false,"theme":"system","remoteAccessEnabled":true,)"
            R"("accessMode":"ask_every_time","lockAfterUnattendedSession":false,"screenView":true,)"
            R"("remoteInput":true,"clipboardText":false,"fileTransfer":false,"screenshots":false,)"
            R"("sessionRecording":false,"qualityProfile":"automatic","videoAcceleration":"automatic"})");

  const auto indented = remote_settings_to_indented_json(RemoteSettings{});
  EXPECT_EQ(indented,
            "{\n"
            "  \"startWithWindows\": true,\n"
            "  \"keepRunningWhenClosed\": true,\n"
            "  \"openMinimized\": false,\n"
            "  \"openMinimizedConfigured\": false,\n"
            "  \"theme\": \"system\",\n"
            "  \"remoteAccessEnabled\": true,\n"
            "  \"accessMode\": \"ask_every_time\",\n"
            "  \"lockAfterUnattendedSession\": false,\n"
            "  \"screenView\": true,\n"
            "  \"remoteInput\": true,\n"
            "  \"clipboardText\": false,\n"
            "  \"fileTransfer\": false,\n"
            "  \"screenshots\": false,\n"
            "  \"sessionRecording\": false,\n"
            "  \"qualityProfile\": \"automatic\",\n"
            "  \"videoAcceleration\": \"automatic\"\n"
            "}");
  EXPECT_EQ(std::count(indented.begin(), indented.end(), '\n'), 17);
}

TEST(RemoteSettingsEncode, BothFormsReadBackTheSameRecord) {
  const RemoteSettings records[] = {
      RemoteSettings{},
      RemoteSettings{false, false, true, true, ThemePreference::light, false, AccessMode::access_code, true, false,
                     false, true, true, true, true, QualityProfile::low_bandwidth, VideoAcceleration::software},
  };
  for (const auto& record : records) {
    for (const auto& text : {remote_settings_to_json(record), remote_settings_to_indented_json(record)}) {
      SCOPED_TRACE(text);
      const auto read = read_remote_settings_fields(text);
      ASSERT_TRUE(read) << read.error();
      EXPECT_EQ(*read, record);
    }
  }
}

}  // namespace
}  // namespace brenvoly
