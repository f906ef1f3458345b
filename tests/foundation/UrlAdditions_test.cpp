/*
 * Compares URL helpers with tables of exact results: percent-escaping and its reverse, joining of
 * paths and parameters, and exchange of the host. The helpers work on text, and joining does not
 * escape, so a caller has to escape a value before adding it.
 */
#include "foundation/UrlAdditions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UrlAdditionsTest, Escaping) {
  struct Case {
    std::optional<std::string_view> text;
    bool alreadyEscaped;
    const char* escaped;
  };
  // The set of escaped characters is particular: $ & ' and # stay as they are, while - . _ and ~
  // are escaped, which RFC 3986 would leave plain.
  const Case cases[] = {
      {"abcXYZ019", false, "abcXYZ019"},
      {"a b", false, "a%20b"},
      {"!*()+,-./:;=?@_~[]", false, "%21%2A%28%29%2B%2C%2D%2E%2F%3A%3B%3D%3F%40%5F%7E%5B%5D"},
      {"$&'#", false, "$&'#"},
      {"中", false, "%E4%B8%AD"},
      {"\xE2\x80\x99", false, "%E2%80%99"},  // U+2019
      {"50%", false, "50%25"},
      {"a%20b", true, "a%20b"},  // unescaped first, so not escaped twice
      {std::nullopt, false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(urlEncodedUsingCFStringEncoding(c.text, c.alreadyEscaped), c.escaped) << (c.text ? *c.text : "(none)");
  }
  EXPECT_EQ(encodedUTF8String("a b"), "a%20b");
  EXPECT_EQ(decodedUTF8String("a%20b%E4%B8%AD"), "a b中");
  // %E4 alone is the first byte of a three-byte UTF-8 character, so the decoded bytes are not
  // valid text and there is no result.
  EXPECT_EQ(decodedUTF8String("%E4"), std::nullopt);
}

TEST(UrlAdditionsTest, Components) {
  struct Case {
    const char* base;
    const char* component;
    const char* result;
  };
  // A slash is put in only when neither side has one, and two that meet are both kept. With an
  // empty base or component nothing is added.
  const Case cases[] = {
      {"http://h/a", "b", "http://h/a/b"},  {"http://h/a/", "b", "http://h/a/b"},
      {"http://h/a", "/b", "http://h/a/b"}, {"http://h/a/", "/b", "http://h/a//b"},
      {"http://h/a", "", "http://h/a"},     {"", "b", "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(stringByAppendingUrlComponent(c.base, c.component), c.result);
  EXPECT_EQ(stringByAppendingUrlParameter("http://h/a", "1", "page"), "http://h/a?page=1");
  // The separator is & because the URL already has a question mark.
  EXPECT_EQ(stringByAppendingUrlParameter("http://h/a?x=2", "1 2", "page"), "http://h/a?x=2&page=1 2");
  EXPECT_EQ(stringByAddPrefix("h/a", "http://"), "http://h/a");
  EXPECT_EQ(stringByAddPrefix("http://h/a", "http://"), "http://h/a");
}

TEST(UrlAdditionsTest, ReplacingTheHost) {
  struct Case {
    const char* url;
    std::optional<std::string_view> host;
    const char* result;
  };
  // The host's text is replaced in the query too, and its case does not matter: IMG in the host
  // part and img in the query both become h2. Port and user name stay.
  const Case cases[] = {
      {"http://img.example.com/a.png", "10.0.0.1", "http://10.0.0.1/a.png"},
      {"http://IMG.example.com:8080/a?u=http://img.example.com/b", "h2", "http://h2:8080/a?u=http://h2/b"},
      {"http://user@img.example.com/a", "h2", "http://user@h2/a"},
      {"http://img.example.com/a", std::nullopt, "http://img.example.com/a"},
      {"no host here", "h2", "no host here"},
      {"file:///tmp/x", "h2", "file:///tmp/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(stringByReplacingUrlHost(c.url, c.host), c.result) << c.url;
}

}  // namespace
