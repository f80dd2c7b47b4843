/*
 * Carries calls to the host application by method name and hands the host's calls back to scene
 * objects. Calls out go through Invoke, which turns exceptions into an empty result, and AsString
 * and AsBool then check the kind of answer. The cached channel name decides which form of pay
 * order DealOrder sends and whether UploadUserData reports at all. DealOrder only looks at the
 * cache, so CurrentPlatform must have succeeded before it. Awake installs the receiver for the
 * host's calls and OnDestroy removes it.
 */
#include "foundation/PlatformUtils.h"

#include <exception>

#include <fmt/format.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include "foundation/DataService.h"
#include "foundation/GlobalManager.h"

namespace {

// The one place the channel name is kept. No value means it has not been read yet, which differs
// from an empty name: that counts as read.
std::optional<std::string>& CachedPlatform() {
    static std::optional<std::string> name;  // m_CurrentPlatform
    return name;
}

}  // namespace

const std::string& PlatformUtils::CurrentPlatform() {
    auto& cached = CachedPlatform();
    // A failed "getChannel" leaves the cache without a value, so the next call asks the host
    // again.
    if (!cached) {
        cached = GetChannel();
    }
    // Static because the function returns a reference, which must outlive the call. A reference to
    // the cached name itself is good only until ResetCurrentPlatform.
    static const std::string unknown;
    const std::string& name = cached ? *cached : unknown;
    engine::Log::Info("currentplatform=========================" + name);
    return name;
}

void PlatformUtils::ResetCurrentPlatform() {
    CachedPlatform().reset();
}

std::optional<std::string> PlatformUtils::GetChannel() {
    return CallJavaStaticString("getChannel");
}

const std::map<std::string, std::int32_t, std::less<>>& PlatformUtils::PlatformDic() {
    static const std::map<std::string, std::int32_t, std::less<>> table{
        {"QB_360", 4}, {"QB_XIAOMI", 5}, {"QB_OPPO", 6}, {"QB_UC", 7}};
    return table;
}

std::optional<std::int32_t> PlatformUtils::GetChannelId() {
    const auto& table = PlatformDic();
    auto it = table.find(CurrentPlatform());
    // Reached both for a name that is not in the table and for the empty name used while the host
    // cannot tell.
    if (it == table.end()) {
        engine::Log::Error("Unregister this channel,Please register it");
        return std::nullopt;
    }
    return it->second;
}

std::optional<platform::HostResult> PlatformUtils::Invoke(bool isStatic, std::string_view methodName,
                                                          std::vector<platform::HostArg> args) {
    // Host::Current() is inside the try as well, so a failure to get the host is handled like a
    // failed call.
    try {
        platform::IHost& host = platform::Host::Current();
        return isStatic ? host.CallStatic(methodName, args) : host.Call(methodName, args);
    } catch (const std::exception& failure) {
        engine::Log::Error(fmt::format("host call {} failed: {}", methodName, failure.what()));
    } catch (...) {
        engine::Log::Error(fmt::format("host call {} failed: unknown exception", methodName));
    }
    return std::nullopt;
}

std::optional<std::string> PlatformUtils::AsString(std::string_view methodName,
                                                   const std::optional<platform::HostResult>& result) {
    // Invoke has already logged this failure, so nothing is logged a second time.
    if (!result) {
        return std::nullopt;
    }
    // On a pointer, get_if gives null for another kind of value where std::get would throw.
    if (const auto* text = std::get_if<std::string>(&*result)) {
        return *text;
    }
    engine::Log::Error(fmt::format("host call {} gave no text", methodName));
    return std::nullopt;
}

std::optional<bool> PlatformUtils::AsBool(std::string_view methodName,
                                          const std::optional<platform::HostResult>& result) {
    if (!result) {
        return std::nullopt;
    }
    // Nothing is converted: an answer holding the text "true" is logged and gives no value.
    if (const auto* flag = std::get_if<bool>(&*result)) {
        return *flag;
    }
    engine::Log::Error(fmt::format("host call {} gave no boolean", methodName));
    return std::nullopt;
}

// ---- pay orders, user-data reports and the host's calls back ------------------------------------

namespace {

// Empty parts are kept, so positions stay fixed: "a,,c" gives "a", "" and "c". Even an empty
// string gives one empty part, so the result has at least one element.
std::vector<std::string> SplitOrder(std::string_view data) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = data.find(',', start);
        parts.emplace_back(
            data.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return parts;
}

// A field of an order string joined with ',' and ';': those separators are dropped from it, so no
// name or order part can add or shift fields of the host's order.
std::string OrderField(std::string_view text) {
    std::string field;
    field.reserve(text.size());
    for (const char c : text)
        if (c != ',' && c != ';')
            field.push_back(c);
    return field;
}

// Looks without asking the host, unlike CurrentPlatform, which would call it and write a log line.
bool ChannelRead() {
    return CachedPlatform().has_value();
}

}  // namespace

bool PlatformUtils::DealOrder(const engine::Transform& transform, const PayData& payData,
                              std::string_view data, std::string_view callback) {
    const std::vector<std::string> parts = SplitOrder(data);
    if (!ChannelRead())
        return false;  // a pay order before the channel name was read
    // Dereferencing is valid only because ChannelRead was tested just above.
    const std::string& channel = *CachedPlatform();
    const std::string object = transform.GetGameObject().Name();
    const IDataService& user = DataService::Get();
    const IDataService::PayFields pay = user.FieldsOf(payData);
    // A part the order does not have reads as empty text, so a short order cannot index past the
    // end.
    auto part = [&](std::size_t i) { return i < parts.size() ? parts[i] : std::string(); };
    if (channel == "QB_360") {
        // The order is a chain of "name,value" pairs joined by ';'. Text values go through
        // OrderField; for example "a;b,c" goes in as "abc" and remains one value.
        const std::string order = fmt::format(
            "Object,{};CallBack,{};OrderId,{};TokenId,{};OrderToken,{};Money,{};MoneyName,钻石;ProductId,{};"
            "ProductName,{};ProductNum,1;UserId,{};UserName,{};Balance,{}",
            OrderField(object), OrderField(callback), OrderField(part(0)), OrderField(part(1)),
            OrderField(part(2)), pay.Money, pay.Id, OrderField(pay.Descript), user.Uid(),
            OrderField(user.Name()), user.Diamond());
        return CallJava("onPayModule", order);
    }
    if (channel == "QB_UC") {
        // The parts are indexed directly below, so "a,b" is refused here. Parts after the third
        // are ignored.
        if (parts.size() < 3) {
            engine::Log::Error("QB_UC pay order refused: the order has fewer than three parts");
            return false;
        }
        engine::Log::Info(fmt::format("\n uc 支付金额{}, 账号id：{}", parts[1], user.PlatformUserId()));
        return CallJavaStatic("onPayModule", user.PlatformUserId(), parts[0], parts[1], std::string(callback),
                              nullptr, "MD5", parts[2]);
    }
    if (channel == "QB_XIAOMI") {
        // Money is divided by 100 for this channel, while QB_360 and QB_OPPO get it undivided. The
        // server's order goes on whole instead of in parts, as it does for QB_OPPO.
        return CallJavaStatic("miPay", object, std::to_string(user.Uid()), std::to_string(pay.Money / 100),
                              std::string(data), std::string(callback));
    }
    if (channel == "QB_OPPO") {
        return CallJavaStatic("oppoPay", object, std::to_string(user.Uid()), std::to_string(pay.Money),
                              std::to_string(pay.Num), std::string(data), std::string(callback));
    }
    return true;  // any other channel: nothing to send
}

void PlatformUtils::UploadUserData(std::string_view data) {
    engine::Log::Info("==================upload game data");
    // This call asks the host for the channel if it is not cached yet, so a report can be the
    // first reader of the name.
    if (CurrentPlatform() != "QB_360")
        return;
    const IDataService& user = DataService::Get();
    const std::string name = user.Name();
    // A player without a name is reported as "无", the same word that fills the other empty name
    // fields.
    const std::string report = fmt::format(
        "balanceid,2;balancename,钻石;balancenum,{};type,{};zoneid,0;zonename,无;roleid,{};rolename,{};"
        "professionid,0;profession,无;gender,{};rolelevel,0;power,0;vip,0;partyid,0;partyname,无;partyroleid,"
        "0;"
        "partyrolename,无",
        user.Diamond(), data, user.Uid(), name.empty() ? "无" : name, user.Sex() ? "男" : "女");
    // The result is dropped on purpose: Invoke logs a failure, and the caller has no step that
    // depends on the report.
    CallJava("UploadUserData", report);
}

void PlatformUtils::SwitchLogin(const std::string& data) {
    // Stored before ReLogin, so that whatever the new login reads is already the new string. The
    // log line leaves the string out.
    LoginParams = data;
    engine::Log::Info("===================SwitchLogin ");
    GlobalManager::ReLogin();
}

void PlatformUtils::ExitGame(const std::string& text) {
    engine::Log::Info("====================click return button=" + text);
    // A Uid of 0 is taken as nobody logged in. On channels other than QB_360 the report ends
    // inside UploadUserData.
    if (DataService::Get().Uid() != 0)
        UploadUserData("exitServer");
}

void PlatformUtils::RegisterType() {
    // These strings are the names the host uses in its calls back, so renaming a C++ method must
    // leave them unchanged. Both methods take a single string, which is what the receiver passes.
    engine::ComponentRegistry::Instance()
        .Register<PlatformUtils>("PlatformUtils")
        .Method("SwitchLogin", &PlatformUtils::SwitchLogin)
        .Method("ExitGame", &PlatformUtils::ExitGame);
}

void PlatformUtils::Awake() {
    // A static local is initialised once, so registration runs on the first Awake and is skipped
    // on later ones.
    static const bool registered = (RegisterType(), true);
    (void)registered;
    // The target is looked up by name at each call, so an object destroyed in the meantime only
    // gives a warning. DealOrder sends the name of its transform's object for this purpose: that
    // object must still exist under the same name when the pay result arrives.
    platform::Host::Current().SetReceiver([](std::string_view object, std::string_view method,
                                             std::string_view arg) {
        engine::GameObject* target = engine::GameObject::Find(object);
        if (!target) {
            engine::Log::Warning(fmt::format("host callback {} for \"{}\": no such object", method, object));
            return;
        }
        target->SendMessage(method, std::string(arg));
    });
}

void PlatformUtils::OnDestroy() {
    // The host holds the receiver, not this component, so it would stay installed if it were not
    // cleared here.
    platform::Host::Current().SetReceiver(nullptr);
}
