/*
 * Checks percent-encoding of values, queries and paths, and the way back from a URL to a decoded
 * file name, against fixed inputs and results.
 */
#include <gtest/gtest.h>

#include "platform/http/UrlEncode.h"

using namespace platform::http;

TEST(UrlEncodeTest, EncodesEverythingButTheUnreservedBytes) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Encoding works on bytes: the Chinese character is three bytes in UTF-8 and becomes three
    // escapes. A space becomes %20, not +.
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b&c=d", "a%20b%26c%3Dd"},
        {"1.0+beta/2?#", "1.0%2Bbeta%2F2%3F%23"},
        {"中", "%E4%B8%AD"},
        {"\n%", "%0A%25"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UrlEncode(c.in), c.out) << c.in;
    }
}

TEST(UrlEncodeTest, QueriesAndPathsKeepTheirSeparatorsOnly) {
    EXPECT_EQ(BuildQuery({{"channel", "QB_360"}, {"plaform", "Linux Player"}, {"version", "1&2"}}),
              "channel=QB_360&plaform=Linux%20Player&version=1%262");
    EXPECT_EQ(BuildQuery({}), "");
    EXPECT_EQ(EncodePath("Assetbundle.zip"), "Assetbundle.zip");
    // The slash stays, but # and ? are escaped, as they would otherwise start a fragment or a
    // query.
    EXPECT_EQ(EncodePath("sub dir/a#b?.zip"), "sub%20dir/a%23b%3F.zip");
}

TEST(UrlEncodeTest, TheLastSegmentIsTheDefaultLocalName) {
    struct Case {
        const char* url;
        const char* name;
    };
    // The segment is cut out before it is decoded, so an escaped slash does not split it but turns
    // up in the result.
    const Case cases[] = {
        {"http://h:1/Asset/VersionFile.json", "VersionFile.json"},
        {"http://h/Asset/a%20b.zip?x=1#f", "a b.zip"},
        {"http://h/Asset/", ""},
        {"http://h", ""},
        {"http://h/x%2F..%2Fy", "x/../y"},  // decoded: the downloader refuses such a name
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LastPathSegment(c.url), c.name) << c.url;
    }
}
