// Standard headers the system's code uses compile with its code page 932
// literals (the timing of the motion preview needs <chrono>).
#include <gtest/gtest.h>

#include <chrono>
#include <string>

TEST(SystemHeaders, ChronoServesCodePage932Code) {
  using namespace std::chrono_literals;
  const auto start = std::chrono::steady_clock::now();
  const std::string text = "モーション";
  EXPECT_EQ(text.substr(0, 2), "\x83\x82");  // the literal is code page 932
  EXPECT_GE(std::chrono::steady_clock::now() - start, 0ms);
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(1500us).count(), 1500);
}
