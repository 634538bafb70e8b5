#include "lib/local_device_info.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include "lib/build_config.h"
#include "platform/host_name.h"
#include "support/scoped_env.h"

namespace brenvoly {
namespace {

using Name = std::optional<std::string>;

struct NameCase {
  std::string name;
  std::array<Name, 3> candidates;  // COMPUTERNAME, HOSTNAME, the system's host name
  std::string expected;
};

class DeviceNameRule : public ::testing::TestWithParam<NameCase> {};

TEST_P(DeviceNameRule, TakesTheFirstUsableCandidate) {
  EXPECT_EQ(first_usable_device_name(GetParam().candidates), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Candidates, DeviceNameRule,
    ::testing::Values(
        NameCase{"ComputerNameFirst", {"OFFICE-PC", "office.lan", "office"}, "OFFICE-PC"},
        NameCase{"EmptyComputerNameIsUsedUnchanged", {"", "office.lan", "office"}, ""},
        NameCase{"NameIsNotTrimmed", {" PC ", std::nullopt, std::nullopt}, " PC "},
        NameCase{"HostNameWhenComputerNameIsUnset", {std::nullopt, "office.lan", "office"}, "office.lan"},
        NameCase{"InvalidUtf8IsSkipped", {"PC\xff", "office.lan", "office"}, "office.lan"},
        NameCase{"SystemHostNameAfterTheVariables", {std::nullopt, "\xc3", "office"}, "office"},
        NameCase{"FallbackWhenNothingIsUsable", {std::nullopt, std::nullopt, std::nullopt}, "Brenvoly Device"},
        NameCase{
            "NonAsciiNameIsKept", {"B\u00fcro-\u00c6r\u00f8", std::nullopt, std::nullopt}, "B\u00fcro-\u00c6r\u00f8"}),
    [](const auto& info) { return info.param.name; });

struct EnvironmentCase {
  std::string name;
  Name computer_name;
  Name host_name;
  Name expected;  // none: the system's host name or the fallback
};

class LocalDeviceName : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(LocalDeviceName, ReadsTheEnvironmentInOrder) {
  ScopedEnv env;
  const auto apply = [&env](const char* variable, const Name& value) {
    if (value) {
      env.set(variable, *value);
    } else {
      env.unset(variable);
    }
  };
  apply("COMPUTERNAME", GetParam().computer_name);
  apply("HOSTNAME", GetParam().host_name);
  const std::string expected =
      GetParam().expected.value_or(operating_system_host_name().value_or(std::string(fallback_device_name)));
  EXPECT_EQ(local_device_name(), expected);
  EXPECT_EQ(get_local_device_info().deviceName, expected);
  EXPECT_EQ(get_local_device_info().hostname, expected);
}

INSTANTIATE_TEST_SUITE_P(Variables, LocalDeviceName,
                         ::testing::Values(EnvironmentCase{"ComputerName", "OFFICE-PC", "office.lan", "OFFICE-PC"},
                                           EnvironmentCase{"EmptyComputerName", "", "office.lan", ""},
                                           EnvironmentCase{"HostName", std::nullopt, "office.lan", "office.lan"},
                                           EnvironmentCase{"InvalidComputerName", "\xfe", "office.lan", "office.lan"},
                                           EnvironmentCase{"NeitherSet", std::nullopt, std::nullopt, std::nullopt}),
                         [](const auto& info) { return info.param.name; });

struct IdCase {
  std::string name;
  std::string expected;
};

class DeviceId : public ::testing::TestWithParam<IdCase> {};

TEST_P(DeviceId, IsTheWrappingHashOfTheUtf8Bytes) {
  EXPECT_EQ(device_id_from_name(GetParam().name), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(WorkedValues, DeviceId,
                         ::testing::Values(IdCase{"abc", "293485963"}, IdCase{"", "100005381"},
                                           IdCase{"Brenvoly Device", "675681478"},
                                           // Ten bytes stay within 64 bits; eleven wrap.
                                           IdCase{"abcdefghij", "489685724"}, IdCase{"abcdefghijk", "625906375"},
                                           IdCase{"DESKTOP-1234567", "623404568"},
                                           // Bytes above 0x7F count as 128..255.
                                           IdCase{"\u00c6r\u00f8-B\u00fcro", "322254986"}));

TEST(LocalDeviceInfo, IsWrittenWithItsKeysInRecordOrder) {
  ScopedEnv env;
  env.set("COMPUTERNAME", "abc");
  const DeviceInfo device = get_local_device_info();

  EXPECT_EQ(device_info_to_json(device), R"({"deviceId":"293485963","deviceName":"abc","platform":")" +
                                             device.platform + R"(","hostname":"abc","appVersion":")" +
                                             std::string(build::version) +
                                             R"(","relayRegion":"Europe - Frankfurt","relayConnected":true})");
}

TEST(LocalDeviceInfo, PlatformIsTheSystemAndProcessorInLowerCase) {
  const std::string platform = get_local_device_info().platform;
  EXPECT_THAT(platform, ::testing::MatchesRegex("[a-z0-9_.-]+ [a-z0-9_.-]+"));
#ifdef __linux__
  EXPECT_TRUE(platform.starts_with("linux ")) << platform;
#endif
}

TEST(DeviceInfoJson, WritesNonAsciiAsUtf8AndEveryKey) {
  const DeviceInfo device{"1", "B\u00fcro \"PC\"", "p", "", "", "Not available", false};
  EXPECT_EQ(device_info_to_json(device),
            "{\"deviceId\":\"1\",\"deviceName\":\"B\u00fcro \\\"PC\\\"\",\"platform\":\"p\",\"hostname\":\"\","
            "\"appVersion\":\"\",\"relayRegion\":\"Not available\",\"relayConnected\":false}");
}

}  // namespace
}  // namespace brenvoly
