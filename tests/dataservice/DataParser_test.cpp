/*
 * Drives the reply parser, the loose JSON readers, the envelope rules, request matching and the
 * text checks directly, with no server taking part. The envelope tests build a request and a
 * response record by hand and pass them through the DataCenter; the verdict comes back on the
 * response, while paging numbers land on its request. Their fixture sets up a sandbox before each
 * test body, so the application's folders and the main loop belong to that test alone.
 */
#include "dataservice/DataParser.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "DataServiceTestSupport.h"
#include "dataservice/DataCenter.h"
#include "dataservice/JsonReading.h"
#include "dataservice/ResponseItem.h"

namespace {

using Json = nlohmann::ordered_json;

TEST(DataParserTest, ControlAndFormatCharactersAreRemovedEverywhere) {
  // JSON forbids a raw line break or tab inside a string, so this text parses only because
  // cleaning runs before parsing. The three bytes after z are a zero-width space, which goes too.
  auto value = DataParser::parseOpenAPIResult("{\"a\":\"x\ny\tz\xE2\x80\x8B!\",\r\n\"b\":1}");
  ASSERT_TRUE(value);
  EXPECT_EQ((*value)["a"], "xyz!");
  EXPECT_EQ((*value)["b"], 1);
  EXPECT_TRUE(DataParser::parseOpenAPIResult("[1,2]")->is_array());
  EXPECT_FALSE(DataParser::parseOpenAPIResult("\"text\"").has_value());
  EXPECT_FALSE(DataParser::parseOpenAPIResult("{\"a\":\"\xff\"}").has_value());
  EXPECT_FALSE(DataParser::parseOpenAPIResult("").has_value());
  // Removes DEL and the two-byte control character U+0085 while the multi-byte Chinese text stays
  // whole, so the cleaning works on characters and not on single bytes.
  EXPECT_EQ(DataParser::removeUnescapedCharacter("中文\x7f\xC2\x85"), "中文");
}

TEST(JsonReadingTest, TheFourReadings) {
  // The readings differ on purpose: whole gives no value for null, while text gives an empty one.
  // The boolean is not just integer != 0: "  -0yes" reads as true although its integer is 0, and
  // "12abc" yields 12 from its leading digits.
  const Json v = Json::parse(R"({"s":"12abc","n":7,"f":2.0,"t":true,"z":null,"y":"  -0yes","o":"0","neg":"-12"})");
  EXPECT_EQ(JsonReading::whole(v, "s"), "12abc");
  EXPECT_FALSE(JsonReading::whole(v, "z").has_value());
  EXPECT_FALSE(JsonReading::whole(v, "missing").has_value());
  EXPECT_EQ(JsonReading::text(v, "n"), "7");
  EXPECT_EQ(JsonReading::text(v, "t"), "1");
  EXPECT_EQ(JsonReading::text(v, "z"), "");
  const struct {
    const char* key;
    bool b;
    int64_t i;
  } cases[] = {{"s", true, 12}, {"n", true, 7},  {"t", true, 1},     {"z", false, 0},
               {"y", true, 0},  {"o", false, 0}, {"neg", true, -12}, {"missing", false, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(JsonReading::boolean(v, c.key), c.b) << c.key;
    EXPECT_EQ(JsonReading::integer(v, c.key), c.i) << c.key;
  }
}

class EnvelopeTest : public ::testing::Test {
 protected:
  ResponsePtr parse(const std::string& body, bool readingCache = false) {
    auto request = std::make_shared<RequestItem>();
    request->requestUrl = "http://127.0.0.1:1/none.do";
    request->isReadingCache = readingCache;
    // Code 0 marks the exchange itself as successful, so a failure seen by a test comes from the
    // body.
    auto response = ResponseItem::responseItemWithRequestItem(request, 0, body);
    return DataCenter::sharedDataCenter().parseReturnData(response);
  }
  dstest::Sandbox sandbox;
};

TEST_F(EnvelopeTest, ContentPagesAndStates) {
  // State and page numbers arrive as text here and are still read as numbers. The content object
  // itself becomes responseDict, so list is found at its top level.
  auto list = parse(R"({"state":"0","content":{"list":[],"page":{"curpage":"2","totalpage":"5"}}})");
  EXPECT_EQ(list->returnCode, 0);
  EXPECT_TRUE(list->responseDict->contains("list"));
  EXPECT_EQ(list->requestItem->page, 2);
  EXPECT_EQ(list->requestItem->totalPage, 5);

  auto array = parse(R"({"state":0,"content":[1,2]})");
  EXPECT_EQ(array->returnCode, 0);
  EXPECT_TRUE(array->responseDict->contains("state"));  // the whole reply stays

  // A refusal's own message is shown for 301 and 201, even when it is a number, but 500 gets the
  // general text. "abc" and a missing state both read as 0 and still fail, so success cannot be
  // decided from the integer reading alone.
  const struct {
    std::string body;
    std::string info;
    int64_t state;
  } refusals[] = {{R"({"state":"301","message":"X"})", "X", 301},
                  {R"({"state":201,"message":5})", "5", 201},
                  {R"({"state":"500","message":"X"})", "服务器连接失败,请稍候重试", 500},
                  {R"({"state":"abc"})", "服务器连接失败,请稍候重试", 0},
                  {R"({"content":{}})", "服务器连接失败,请稍候重试", 0},
                  {"not json", "服务器连接失败,请稍候重试", 0}};
  for (const auto& r : refusals) {
    auto response = parse(r.body);
    EXPECT_EQ(response->returnCode, -1000) << r.body;
    EXPECT_EQ(response->errorInfo, r.info) << r.body;
    EXPECT_EQ(response->state, r.state) << r.body;
  }
  // The same unreadable body leaves the code at 0 when the request is reading the cache.
  EXPECT_EQ(parse("not json", true)->returnCode, 0);
}

TEST_F(EnvelopeTest, ResponseRecords) {
  auto request = std::make_shared<RequestItem>();
  auto timedOut = ResponseItem::responseItemWithRequestItem(request, -1, std::nullopt);
  EXPECT_EQ(timedOut->errorInfo, "您的网络不给力,请稍后再试");
  EXPECT_EQ(ResponseItem::responseItemWithRequestItem(request, 402, std::nullopt)->errorInfo, "402");
  // The body must be UTF-8 to be kept as text, and must be an object to fill responseDict; the
  // valid array below leaves it null.
  auto notUtf8 = ResponseItem::responseItemWithRequestItem(request, 0, std::string("\xff{}"));
  EXPECT_FALSE(notUtf8->oriResponseString.has_value());
  EXPECT_EQ(notUtf8->responseDict, nullptr);
  EXPECT_EQ(ResponseItem::responseItemWithRequestItem(request, 0, std::string("[1]"))->responseDict, nullptr);

  auto full = ResponseItem::responseItemWithRequestItem(request, 0, std::string(R"({"a":1})"));
  // Gives the list something to carry over, since the simple copy keeps the list and the request
  // but drops the body text and its parsed form.
  full->returnDataArray->push_back(1);
  auto copy = ResponseItem::simpleResponseItemWithResponseItemData(*full);
  EXPECT_EQ(copy->responseDict, nullptr);
  EXPECT_FALSE(copy->oriResponseString.has_value());
  EXPECT_EQ(copy->returnDataArray, full->returnDataArray);
  EXPECT_EQ(copy->requestItem, request);
}

TEST_F(EnvelopeTest, EqualRequests) {
  auto screen = std::make_shared<int>(1);
  auto other = std::make_shared<int>(2);
  auto make = [](std::shared_ptr<int> target, int method, const std::string& url) {
    auto r = std::make_shared<RequestItem>();
    r->setDelegateTarget(target);
    r->httpMethodType = method;
    r->requestUrl = url;
    return r;
  };
  auto getA = make(screen, 1, "u");
  auto postA = make(screen, 2, "u");
  std::vector<RequestPtr> list{postA};
  EXPECT_EQ(RequestItem::isMutableArrayContainsRequestItem(list, getA), postA);  // a GET matches a listed POST
  // The match is one-sided: a listed GET does not satisfy a POST. Target and address must be equal
  // as well, as the next two checks show.
  EXPECT_EQ(RequestItem::isMutableArrayContainsRequestItem({getA}, make(screen, 2, "u")), nullptr);
  EXPECT_EQ(RequestItem::isMutableArrayContainsRequestItem({getA}, make(other, 1, "u")), nullptr);
  EXPECT_EQ(RequestItem::isMutableArrayContainsRequestItem({getA}, make(screen, 1, "u2")), nullptr);
  // The argument is the only owner of this target, so it has expired once the statement ends.
  auto gone1 = make(std::make_shared<int>(3), 1, "g");
  auto gone2 = make(std::make_shared<int>(4), 1, "g");
  EXPECT_EQ(RequestItem::isMutableArrayContainsRequestItem({gone1}, gone2), gone1);  // both targets gone
  // Live only: a cancelled equal request is passed over for a later live one.
  auto cancelled = make(screen, 1, "c");
  cancelled->isCancelled = true;
  auto live = make(screen, 1, "c");
  EXPECT_EQ(RequestItem::isMutableArrayContainsRequestItem({cancelled, live}, getA), nullptr);
  EXPECT_EQ(RequestItem::isMutableArrayContainsRequestItem({cancelled, live}, make(screen, 1, "c")), cancelled);
  // Without the last argument the first equal entry wins, cancelled or not; with it the search
  // goes on to the live one.
  EXPECT_EQ(RequestItem::isMutableArrayContainsRequestItem({cancelled, live}, make(screen, 1, "c"), true), live);
  EXPECT_EQ(RequestItem::isMutableArrayContainsRequestItem({cancelled}, make(screen, 1, "c"), true), nullptr);
}

TEST(DataCenterTextTest, EmptyAndErrorTexts) {
  // Only the bare bracket pairs, with at most one space between, are listed as empty; any content,
  // as in {a} below, makes the text count as a reply.
  for (const char* t : {"{}", "[]", "{ }", "[ ]", "()", "( )"})
    EXPECT_TRUE(DataCenter::isEmptyResponse(std::string(t)));
  EXPECT_TRUE(DataCenter::isEmptyResponse(std::nullopt));
  EXPECT_FALSE(DataCenter::isEmptyResponse(std::string("{a}")));
  for (const char* t : {"[null]", "{null}", "null", "(null)"}) EXPECT_TRUE(DataCenter::isErrorResponse(std::string(t)));
  EXPECT_FALSE(DataCenter::isErrorResponse(std::string("nil")));
}

}  // namespace
