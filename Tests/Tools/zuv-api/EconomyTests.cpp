/*
 * Tests the gem balance and the skins an account owns, mostly through HTTP and once directly
 * against the catalogue. A purchase is judged by reading the balance and the asset list back, not
 * just by its status. The figures depend on the 1000 starting gems and the catalogue prices, so
 * changing either means recalculating the expected values.
 */
#include "Tests/Tools/zuv-api/ApiFixture.h"
#include "Tools/zuv-api/Service/Catalogue.h"

namespace ZuvApiTest {
namespace {

using EconomyTest = ApiFixture;

std::vector<std::string> OwnedIds(const ApiClient& client, const Account& account)
{
    const Answer answer = client.Get(ASSETS_PATH, &account.token);
    EXPECT_EQ(answer.status, 200) << answer.body;
    std::vector<std::string> ids;
    // The parsed document needs a name: looping over Parsed()["assets"] directly could leave the
    // loop reading a destroyed temporary.
    const Json body = answer.Parsed();
    for (const Json& asset : body["assets"]) {
        ids.push_back(asset["assetId"]);
    }
    return ids;
}

TEST_F(EconomyTest, ANewUserHasTheStartingGemsAndTheDefaultSkins)
{
    const Account account = Client().Login("Nimal");
    const Json gems = Client().Get(GEMS_PATH, &account.token).Parsed();
    EXPECT_EQ(gems, (Json{{"userId", account.id}, {"coin", 1000}}));

    const Json assets = Client().Get(ASSETS_PATH, &account.token).Parsed()["assets"];
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_EQ(assets[0]["assetId"], "default_card");
    EXPECT_EQ(assets[0]["type"], "card");
    EXPECT_EQ(assets[1]["assetId"], "default_board");
    EXPECT_EQ(assets[1]["type"], "board");
    for (const Json& asset : assets) {
        EXPECT_TRUE(asset["id"].is_number_integer());
        EXPECT_TRUE(asset["name"].is_string());
        EXPECT_EQ(asset["coin"], 0);
    }
}

TEST(Catalogue, SellsAtLeastTwoSkinsOfEachKind)
{
    for (const char* type : {"card", "board"}) {
        int forSale = 0;
        for (const ZuvApi::CatalogueAsset& asset : ZuvApi::Catalogue()) {
            // The conditional covers the whole && chain, so a skin adds 1 only if its kind
            // matches, it is not owned by everyone and it has a price above zero.
            forSale += asset.type == type && !asset.ownedByEveryone && asset.coin > 0 ? 1 : 0;
        }
        EXPECT_GE(forSale, 2) << type;
    }
}

TEST_F(EconomyTest, APurchaseTakesTheServersPriceAndAddsTheAsset)
{
    const Account account = Client().Login("Nimal");
    // The client offers 1 gem, but 600 are taken: 1000 - 600 leaves 400.
    const Answer bought = Client().Buy(account, "royal_card", "card", 1);
    ASSERT_EQ(bought.status, 200) << bought.body;
    EXPECT_EQ(Client().Gems(account), 400) << "the catalogue price counts, not the client's";
    EXPECT_EQ(OwnedIds(Client(), account), (std::vector<std::string>{"default_card", "default_board", "royal_card"}));

    // Exactly enough gems is enough; nothing is left afterwards.
    ASSERT_EQ(Client().Buy(account, "green_board", "board", 400).status, 200);
    EXPECT_EQ(Client().Gems(account), 0);

    const Account other = Client().Login("Kamala", "0777654321");
    EXPECT_EQ(Client().Gems(other), 1000) << "another user's balance is untouched";
    EXPECT_EQ(OwnedIds(Client(), other).size(), 2u);
}

TEST_F(EconomyTest, RefusesPurchasesThatCannotGoThrough)
{
    const Account account = Client().Login("Nimal");
    // Leaves 400 gems, too few for the royal_card at 600 in the last case below.
    ASSERT_EQ(Client().Buy(account, "royal_board", "board", 600).status, 200);

    struct Case {
        const char* what;
        std::string id;
        std::string type;
        int status;
    };
    // The statuses separate the reasons: 404 when no asset has that id and kind together, 409 when
    // it is already owned, 402 when the gems do not suffice. The price sent is 0 throughout and
    // must not matter.
    const std::vector<Case> cases = {
        {"unknown asset", "golden_card", "card", 404},
        {"kind does not match", "royal_card", "board", 404},
        {"default skin is owned", "default_card", "card", 409},
        {"bought before", "royal_board", "board", 409},
        {"too few gems (400 left)", "royal_card", "card", 402},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Client().Buy(account, c.id, c.type, 0).status, c.status) << c.what;
    }
    // The same asset gave 402 above. Getting 400 here shows that the request itself is judged
    // before the balance.
    EXPECT_EQ(Client().Post("/api/assets/buy", R"({"id":"royal_card","type":"card","gametype":"other"})",
                  &account.token).status,
        400);
    EXPECT_EQ(Client().Gems(account), 400);
    // The two default skins and royal_board, so none of the refused purchases added anything.
    EXPECT_EQ(OwnedIds(Client(), account).size(), 3u);
}

} // namespace
} // namespace ZuvApiTest
