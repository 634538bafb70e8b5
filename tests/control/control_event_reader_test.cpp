#include "control/control_event_reader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace brenvoly {
namespace {

struct ReadCase {
  std::string input;
  ControlEvent event;
};

TEST(ControlEventReader, ReadsEveryKindInBothForms) {
  const std::vector<ReadCase> cases{
      {R"({"kind":"pointer_move","x":0.5,"y":1,"monitor_id":"m:0:0"})", PointerMove{0.5, 1.0, "m:0:0"}},
      // The kind may come anywhere; unknown members are skipped.
      {R"({"x":0.25,"timestamp":17,"kind":"pointer_move","y":0,"monitor_id":"m"})", PointerMove{0.25, 0.0, "m"}},
      {R"({"kind":"mouse_button","button":"left","down":true})", MouseButton{"left", true}},
      {R"({"kind":"wheel","delta_x":-120,"delta_y":2147483647})", Wheel{-120, 2147483647}},
      {R"({"kind":"key","code":"KeyA","down":false})", Key{"KeyA", false}},
      {R"({"kind":"release_all","code":5})", ReleaseAll{}},
      {R"(["key","KeyA",true])", Key{"KeyA", true}},
      {R"(["pointer_move",1,0,"m"])", PointerMove{1.0, 0.0, "m"}},
      {R"(["wheel",0,-2147483648])", Wheel{0, -2147483648}},
      {R"(["release_all"])", ReleaseAll{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto from_text = parse_control_event(c.input);
    ASSERT_TRUE(from_text) << from_text.error();
    EXPECT_EQ(*from_text, c.event);
    const auto from_value = deserialize_control_event(nlohmann::json::parse(c.input));
    ASSERT_TRUE(from_value) << from_value.error();
    EXPECT_EQ(*from_value, c.event);
  }
}

struct RejectCase {
  std::string input;
  std::string error;  // as the parsed-value path gives it; the text path adds the position
};

TEST(ControlEventReader, RejectsWithTheReadersTexts) {
  const std::string kinds = "one of `pointer_move`, `mouse_button`, `wheel`, `key`, `release_all`";
  const std::vector<RejectCase> cases{
      {"null", "invalid type: null, expected internally tagged enum ControlEvent"},
      {"true", "invalid type: boolean `true`, expected internally tagged enum ControlEvent"},
      {"7", "invalid type: integer `7`, expected internally tagged enum ControlEvent"},
      {R"("key")", "invalid type: string \"key\", expected internally tagged enum ControlEvent"},
      {R"({"code":"KeyA","down":true})", "missing field `kind`"},
      {"[]", "missing field `kind`"},
      {R"({"kind":"Pointer_Move"})", "unknown variant `Pointer_Move`, expected " + kinds},
      {R"(["keys","KeyA",true])", "unknown variant `keys`, expected " + kinds},
      {R"({"kind":5})", "invalid type: integer `5`, expected variant identifier"},
      {R"({"kind":null,"code":"KeyA","down":true})", "invalid type: null, expected variant identifier"},
      {R"({"kind":"pointer_move","monitor_id":"m"})", "missing field `x`"},
      {R"({"kind":"pointer_move","x":0,"y":0})", "missing field `monitor_id`"},
      {R"({"kind":"pointer_move","x":"0.5","y":0,"monitor_id":"m"})", "invalid type: string \"0.5\", expected f64"},
      {R"({"kind":"wheel","delta_x":1.5,"delta_y":0})", "invalid type: floating point `1.5`, expected i32"},
      {R"({"kind":"wheel","delta_x":3000000000,"delta_y":0})", "invalid value: integer `3000000000`, expected i32"},
      {R"({"kind":"wheel","delta_x":0,"delta_y":-2147483649})", "invalid value: integer `-2147483649`, expected i32"},
      {R"({"kind":"key","code":"KeyA","down":"yes"})", "invalid type: string \"yes\", expected a boolean"},
      {R"({"kind":"mouse_button","button":1,"down":true})", "invalid type: integer `1`, expected a string"},
      {R"(["key","KeyA"])", "invalid length 1, expected struct variant ControlEvent::Key with 2 elements"},
      {R"(["key","KeyA",true,1])", "invalid length 3, expected struct variant ControlEvent::Key with 2 elements"},
      {R"(["pointer_move",0,0])",
       "invalid length 2, expected struct variant ControlEvent::PointerMove with 3 elements"},
      {R"(["release_all",1])", "invalid length 1, expected unit variant ControlEvent::ReleaseAll"},
      {R"(["key",true,"KeyA"])", "invalid type: boolean `true`, expected a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto from_value = deserialize_control_event(nlohmann::json::parse(c.input));
    ASSERT_FALSE(from_value);
    EXPECT_EQ(from_value.error(), c.error);
    const auto from_text = parse_control_event(c.input);
    ASSERT_FALSE(from_text);
    EXPECT_TRUE(from_text.error().starts_with(c.error + " at line 1 column ")) << from_text.error();
  }
}

// Only text still shows a member given twice; the framework's parsed value keeps the last.
TEST(ControlEventReader, TextRejectsARepeatedMember) {
  const std::vector<RejectCase> cases{
      {R"({"kind":"key","kind":"key","code":"KeyA","down":true})", "duplicate field `kind` at line 1 column 20"},
      {R"({"kind":"pointer_move","x":0,"x":1,"y":0,"monitor_id":"m"})", "duplicate field `x` at line 1 column 32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto event = parse_control_event(c.input);
    ASSERT_FALSE(event);
    EXPECT_EQ(event.error(), c.error);
  }
}

}  // namespace
}  // namespace brenvoly
