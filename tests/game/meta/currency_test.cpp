/*
 * Checks the balances of coins, gems and cat coins: their starting values, the order of storing
 * and announcing a change, spending, and lookup by type. Two of the tests walk a table of pointers
 * to members, so one body drives several currencies through the same steps.
 */
#include "game/meta/meta_fixture.h"

namespace tftest {
namespace {

class CurrencyTest : public MetaTest {};

TEST_F(CurrencyTest, AFreshInstallStartsWithThreeHundredCoinsAndFiveLives) {
  EXPECT_EQ(money().Coin(), 300);
  EXPECT_EQ(money().Gem(), 0);
  EXPECT_EQ(money().CatCoin(), 0);
  EXPECT_EQ(lives(), 5);
}

TEST_F(CurrencyTest, SettersStoreBeforeTheyAnnounceAndTheSameValueDoesNothing) {
  struct Case {
    const char* key;
    void (tf::AppCurrencyModel::*set)(int);
    eng::Event<int, int> tf::AppCurrencyModel::*changed;
    int start;
  };
  for (const Case& c : {Case{"CoinCountKey", &tf::AppCurrencyModel::SetCoin, &tf::AppCurrencyModel::OnCoinChange, 300},
                        Case{"DiamondCountKey", &tf::AppCurrencyModel::SetGem, &tf::AppCurrencyModel::OnGemChange, 0},
                        Case{"CatCoinCountKey", &tf::AppCurrencyModel::SetCatCoin,
                             &tf::AppCurrencyModel::OnCatCoinChange, 0}}) {
    SCOPED_TRACE(c.key);
    std::vector<std::pair<int, int>> raised;
    // Stays -1 if the handler does not run, which no expected value here equals.
    int storedWhenRaised = -1;
    // Reads storage from inside the event, so a setter that announced first would leave the old
    // value or -1 here. The handler refers to locals of this iteration, so it has to be removed
    // before they go out of scope.
    int id = (money().*c.changed).Add([&](int o, int n) {
      raised.push_back({o, n});
      storedWhenRaised = tf::Storage::Instance().GetInt(c.key, -1);
    });
    (money().*c.set)(c.start + 45);
    EXPECT_EQ(raised, (std::vector<std::pair<int, int>>{{c.start, c.start + 45}}));
    EXPECT_EQ(storedWhenRaised, c.start + 45);

    // The same value again: no event and no write (the stored value is changed behind its back
    // to see that nothing writes over it).
    tf::Storage::Instance().SetInt(c.key, 7);
    (money().*c.set)(c.start + 45);
    EXPECT_EQ(raised.size(), 1u);
    // A second write would have put c.start + 45 back, 345 for coins, in place of the 7.
    EXPECT_EQ(tf::Storage::Instance().GetInt(c.key, -1), 7);
    (money().*c.changed).Remove(id);
  }
}

TEST_F(CurrencyTest, ConsumingSpendsExactlyTheBalanceAndRefusesOneMore) {
  struct Case {
    const char* name;
    bool (tf::AppCurrencyModel::*consume)(int);
    int (tf::AppCurrencyModel::*get)() const;
    void (tf::AppCurrencyModel::*set)(int);
  };
  for (const Case& c : {Case{"coins", &tf::AppCurrencyModel::ConsumeCoin, &tf::AppCurrencyModel::Coin,
                             &tf::AppCurrencyModel::SetCoin},
                        Case{"cat coins", &tf::AppCurrencyModel::ConsumeCatCoin, &tf::AppCurrencyModel::CatCoin,
                             &tf::AppCurrencyModel::SetCatCoin}}) {
    SCOPED_TRACE(c.name);
    (money().*c.set)(300);
    EXPECT_FALSE((money().*c.consume)(301));
    EXPECT_EQ((money().*c.get)(), 300);
    // Both currencies use the coin message.
    EXPECT_EQ(FloatingText(), "Not enough coins!");
    EXPECT_FALSE((money().*c.consume)(-50));  // a negative price is no gift
    EXPECT_EQ((money().*c.get)(), 300);
    EXPECT_TRUE((money().*c.consume)(300));
    EXPECT_EQ((money().*c.get)(), 0);
  }
  // Both balances were spent down to 0 above, and the stored copies must have followed.
  EXPECT_EQ(tf::SimulaterDataStorage::GetCoinCount(), 0);
  EXPECT_EQ(tf::SimulaterDataStorage::CatCoinCount(), 0);
}

// The three balances differ, 300, 4 and 9, so a type mapped to the wrong currency shows up.
TEST_F(CurrencyTest, HeldCurrencyByTypeAndLivesAreNoCurrency) {
  money().SetGem(4);
  money().SetCatCoin(9);
  EXPECT_EQ(money().GetHoldCurrency(tf::CurrencyType::Coin), 300);
  EXPECT_EQ(money().GetHoldCurrency(tf::CurrencyType::Gem), 4);
  EXPECT_EQ(money().GetHoldCurrency(tf::CurrencyType::CatCoin), 9);
  // A type without a balance throws instead of returning a 0 that would read as an empty purse.
  EXPECT_THROW(money().GetHoldCurrency(tf::CurrencyType::Health), std::out_of_range);
  EXPECT_THROW(money().GetHoldCurrency(tf::CurrencyType::Null), std::out_of_range);
}

}  // namespace
}  // namespace tftest
