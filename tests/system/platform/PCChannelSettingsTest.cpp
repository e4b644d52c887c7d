// The PC channels' addresses and channel values as settings: defaults, the
// local copy over the shipped one, and refused values that keep the default.

#include <gtest/gtest.h>

#include "system/core/settings/GameData.h"
#include "system/platform/PCChannelSettings.h"
#include "system/platform/PlatformFixture.h"

namespace {

using platformtest::PlatformFixture;
using S = PCChannelSettings;

// Reads the channel settings first with nothing stored and then after a mix of good and bad values
// was saved in GameData, and compares the records field by field. A value takes effect only when
// it passes its key's check, so one bad entry costs that entry alone and its neighbours still
// load. Saving must come before Read, because the record is a copy taken at that moment.
class PCChannelSettingsTest : public PlatformFixture {};

TEST_F(PCChannelSettingsTest, DefaultsKeepThePlainAndSecureServicesApart) {
    const S s = S::Read();
    EXPECT_EQ(s.xoLoginUrl, "http://127.0.0.1:9480");
    EXPECT_EQ(s.xoApiUrl, "https://127.0.0.1:9443");
    EXPECT_EQ(s.ruxCenterUrl, "https://127.0.0.1:9443");
    EXPECT_EQ(s.xoReportSalt.size(), S::kReportSaltLength);
    EXPECT_EQ(s.ruxPayKey.size(), S::kPayKeyLength);
    EXPECT_EQ(s.ruxDept, "38");
}

TEST_F(PCChannelSettingsTest, StoredValuesReplaceDefaultsAndBadOnesAreRefusedWithAWarning) {
    GameData* data = GameData::getInstance();
    // The trailing slash is dropped on reading, while the port and the path stay: ".../base/"
    // comes back as ".../base".
    data->Save(S::key_xo_login_url, "https://hall.example:8443/base/");
    data->Save(S::key_xo_api_url, "ftp://hall.example");                 // not http(s)
    data->Save(S::key_xo_goods_url, "https://img.example/x?y=1");        // a query
    data->Save(S::key_rux_login_url, "http:///nohost");                  // no host
    data->Save(S::key_rux_stats_url, "http://user@stats.example");       // credentials
    data->Save(S::key_rux_pay_page_url, "https://pay.example/a b");      // a blank
    data->Save(S::key_xo_report_salt, "short");                          // not 20
    data->Save(S::key_rux_pay_key, "abcdefghijklmnopqrstuvwxyz01234!");  // not alphanumeric
    data->Save(S::key_rux_gkey, "g1");
    data->Save(S::key_xo_app_id, 1234567);
    data->Save(S::key_rux_center_url, "https://center.example");

    const S s = S::Read();
    // d never looks at the stored values, so it holds the built-in defaults; comparing with it
    // keeps these checks true when a default is changed.
    const S d;
    EXPECT_EQ(s.xoLoginUrl, "https://hall.example:8443/base");
    EXPECT_EQ(s.xoApiUrl, d.xoApiUrl);
    EXPECT_EQ(s.xoGoodsUrl, d.xoGoodsUrl);
    EXPECT_EQ(s.ruxLoginUrl, d.ruxLoginUrl);
    EXPECT_EQ(s.ruxStatsUrl, d.ruxStatsUrl);
    EXPECT_EQ(s.ruxPayPageUrl, d.ruxPayPageUrl);
    EXPECT_EQ(s.xoReportSalt, d.xoReportSalt);
    EXPECT_EQ(s.ruxPayKey, d.ruxPayKey);
    EXPECT_EQ(s.ruxGkey, "g1");
    EXPECT_EQ(s.xoAppId, 1234567);
    EXPECT_EQ(s.ruxCenterUrl, "https://center.example");
    // Each refused key must give exactly one warning, so neither silence nor a repeated report
    // passes.
    for (const char* key : {S::key_xo_api_url, S::key_xo_goods_url, S::key_rux_login_url, S::key_rux_stats_url,
                            S::key_rux_pay_page_url, S::key_xo_report_salt, S::key_rux_pay_key})
        EXPECT_EQ(log.Count(engine::LogType::Warning, key), 1) << key << "\n" << log.Dump();
    // The refused key is named, its value never.
    EXPECT_FALSE(log.Contains("abcdefghijklmnopqrstuvwxyz01234!"));
}

}  // namespace
