/*
 * Stands in for the chat server, the media engine, the services and the video area, so that live
 * room tests run without network or playback. Calls are written as text into one shared CallLog,
 * which lets a test compare the order of events across objects. FakeServices makes the sessions
 * and engines, numbers them from 1 and keeps them, so they can be inspected after the manager has
 * let go. The test plays the other side: it fills in a session's fields, then calls loginSucceeds,
 * disconnects or raise, which report through the delegate that was set. Small builders at the end
 * supply the records.
 */
#include "LiveRoomDoubles.h"

#include <algorithm>

#include "platform/NotificationCenter.h"

namespace livetest {

// rfind with position 0 can match only at the start, so this is a prefix test. "engine1.close"
// finds "engine1.close(1)" and also "engine1.closeMobileRTP"; keep the dot in a prefix, or
// "engine1" would match engine10 too.
std::vector<std::string> CallLog::starting(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c.rfind(prefix, 0) == 0) out.push_back(c);
  return out;
}

// Compares the whole text, object name and arguments included: "play(0)" does not count
// "engine2.play(0)".
size_t CallLog::count(const std::string& call) const {
  return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
}

int CallLog::indexOf(const std::string& call) const {
  auto it = std::find(calls.begin(), calls.end(), call);
  return it == calls.end() ? -1 : static_cast<int>(it - calls.begin());
}

// ---- FakeChatSession -------------------------------------------------------------------------------

bool FakeChatSession::open() {
  // The attempt is logged and marked even when openAnswer is false, so opened means that open was
  // called, not that it succeeded.
  log_->add(name("open"));
  opened = true;
  return openAnswer;
}

void FakeChatSession::close() {
  // Each call is logged, so closing twice shows as two entries, while the flag stays true and
  // opened is left as it was.
  log_->add(name("close"));
  closed = true;
}

// Never answers null. A listed user is returned as a copy, so changes made by the caller do not
// reach the users list.
std::shared_ptr<UserItem> FakeChatSession::getUserItemWithUserId(const std::string& userId) const {
  for (const auto& u : users)
    if (u->userID == userId) return std::make_shared<UserItem>(*u);
  auto placeholder = std::make_shared<UserItem>();
  placeholder->userID = userId;
  placeholder->userName = userId;
  return placeholder;
}

void FakeChatSession::replaceUserNameWithRefreshedNameUserItem(const UserItem& refreshed) {
  // Records the request and nothing more: the entry in users keeps its old name, so a later
  // look-up still answers that one.
  log_->add(name("rename(" + refreshed.userID + "," + refreshed.userName + ")"));
}

void FakeChatSession::sendMessage(const std::string& text, int64_t to, bool isPrivate) {
  // std::to_string turns a bool into 1 or 0, so a public "hi" to user 1 reads
  // "sendMessage(hi,1,0)". The other calls with flags are written the same way.
  log_->add(name("sendMessage(" + text + "," + std::to_string(to) + "," + std::to_string(isPrivate) + ")"));
}

void FakeChatSession::presentGoodsWithGoodId(int32_t goodId, int32_t baseGoodId, int32_t number, int64_t to,
                                             bool isPrivate) {
  log_->add(name("presentGoods(" + std::to_string(goodId) + "," + std::to_string(baseGoodId) + "," +
                 std::to_string(number) + "," + std::to_string(to) + "," + std::to_string(isPrivate) + ")"));
}

void FakeChatSession::presentDailyVotesGoodsWithGoodId(int64_t goodId, int32_t baseGoodId, int32_t number, int64_t to) {
  log_->add(name("presentDailyVotes(" + std::to_string(goodId) + "," + std::to_string(baseGoodId) + "," +
                 std::to_string(number) + "," + std::to_string(to) + ")"));
}

void FakeChatSession::presentFlowersWithNumber(int32_t number, int64_t to) {
  log_->add(name("presentFlowers(" + std::to_string(number) + "," + std::to_string(to) + ")"));
}

bool FakeChatSession::kickUserOutWithUserId(const std::string& userId, const std::string& opReason) {
  log_->add(name("kick(" + userId + "," + opReason + ")"));
  // The answer comes from a field the test sets, whoever the user is. The call is logged even when
  // it is refused.
  return privileged;
}

bool FakeChatSession::enable(bool on, const std::string& userId) {
  log_->add(name("enable(" + std::to_string(on) + "," + userId + ")"));
  return privileged;
}

void FakeChatSession::switchVideo(bool on, int32_t index) {
  log_->add(name("switchVideo(" + std::to_string(on) + "," + std::to_string(index) + ")"));
}

// Fills in the reply before telling the delegate, because the handler may read these fields during
// the call. The microphone list is not touched; a test sets mics itself.
void FakeChatSession::loginSucceeds() {
  addr = "10.0.0.5";
  port = "1935";
  sessionKeyValue = 4242;
  // Slot 2 gets a smaller picture than the other two, so a configuration that lands in the wrong
  // slot shows up in the engine's log.
  configs = {config(0), config(1), config(2, 176, 144)};
  if (auto d = delegate.lock()) d->casSessionLoginSuccess({});
}

void FakeChatSession::disconnects(int type) {
  // The delegate is held weakly, so nothing happens if it is gone. The type travels as an int
  // under the key, and closed stays unchanged because the loss is not a call to close.
  if (auto d = delegate.lock()) d->casSessionDidDisconnectToHost({{keyCasSessionProtocalDiconnectTypeKey, type}});
}

// ---- FakeMediaEngine --------------------------------------------------------------------------------

void FakeMediaEngine::setConfigItem(const RTPMediaConfigItem& item, int slot) {
  // The width is a float; the cast makes the log read 320 and not 320.000000.
  add("setConfigItem(" + std::to_string(slot) + "," + std::to_string(static_cast<int>(item.videoWidth)) + ")");
}

void FakeMediaEngine::setMicUserItem(const RTPMicItem& item, int slot) {
  add("setMicUserItem(" + std::to_string(slot) + "," + item.speakerUserId + "," + item.audioChannelID + "," +
      item.videoChannelID + "," + item.roomId + ")");
  // Only a slot that is not ready moves to ready. One that has already been asked to play, or had
  // another event raised, keeps its state when its microphone is set again.
  if (events_[slot] == kQVMobileRTPEventNotReady) events_[slot] = kQVMobileRTPEventReady;
}

void FakeMediaEngine::playWithMicIndex(int slot) {
  add("play(" + std::to_string(slot) + ")");
  // The state changes silently. The delegate hears of progress only when the test calls raise,
  // which leaves the timing of the engine's events to the test.
  events_[slot] = kQVMobileRTPEventPlayRequested;
}

void FakeMediaEngine::closeWithMicIndex(int slot) {
  add("close(" + std::to_string(slot) + ")");
  // Back to not ready, so the next setMicUserItem for this slot can make it ready again.
  events_[slot] = kQVMobileRTPEventNotReady;
}

int FakeMediaEngine::getRTPCocoaEventWithMicIndex(int slot) const {
  // Looks up with find because the method is const and operator[] would insert an entry. A slot
  // never used answers not ready.
  auto it = events_.find(slot);
  return it == events_.end() ? kQVMobileRTPEventNotReady : it->second;
}

LiveMediaEngine::VideoView FakeMediaEngine::getPresentMoviewViewWithMicIndex(int slot) {
  // There are three view slots, 0 to 2; any other index answers null instead of reaching outside
  // the array.
  if (slot < 0 || slot > 2) return nullptr;
  auto& view = views_[static_cast<size_t>(slot)];
  // Made on the first request and then reused, so a test can compare view pointers for the same
  // slot.
  if (!view) view = std::make_shared<QVMovieGLView_Cocoa>(320, 240);
  return view;
}

void FakeMediaEngine::raise(int event, int slot) {
  // The old event is read before it is overwritten, and the new one is stored before the delegate
  // runs, so a handler that asks for the slot's event already gets the new one.
  const int previous = getRTPCocoaEventWithMicIndex(slot);
  events_[slot] = event;
  if (auto d = delegate_.lock()) d->mediaEngineEventChange(previous, event, slot);
}

// ---- FakeServices -----------------------------------------------------------------------------------

std::shared_ptr<LiveChatSession> FakeServices::makeChatSession(int32_t ispType) {
  // The number is the list size plus one, taken before the push: the first session logs as
  // session1, the next as session2.
  auto s = std::make_shared<FakeChatSession>(log, static_cast<int>(sessions.size()) + 1, ispType);
  sessions.push_back(s);
  return s;
}

std::shared_ptr<LiveMediaEngine> FakeServices::makeMediaEngine() {
  auto e = std::make_shared<FakeMediaEngine>(log, static_cast<int>(engines.size()) + 1);
  engines.push_back(e);
  // Logged without an engine prefix, since it is the services' own call.
  log->add("makeMediaEngine");
  return e;
}

void FakeServices::selectGiftItemWithGiftId(const std::string& baseGoodId, GiftCompletion completed) {
  // Only queued here. Holding back the answer lets a test change things between the request and
  // its completion.
  giftLookups.emplace_back(baseGoodId, std::move(completed));
}

void FakeServices::answerGiftLookups() {
  // The list is emptied before any completion runs. A completion that asks for another gift
  // therefore adds to the fresh list, where it waits for the next call and cannot disturb this
  // loop.
  auto pending = std::move(giftLookups);
  giftLookups.clear();
  for (auto& [id, completed] : pending) {
    auto it = catalogue.find(id);
    // An ID missing from the catalogue still gets its completion, with nullopt.
    completed(it == catalogue.end() ? std::nullopt : std::optional<GiftItem>(it->second));
  }
}

// ---- RecordingDelegate -------------------------------------------------------------------------------

void RecordingDelegate::add(const std::string& call) {
  calls.push_back(call);
  // The copy in the shared log places delegate calls among those of the sessions and engines;
  // calls alone shows just their own order.
  if (log) log->add("delegate." + call);
}

void RecordingDelegate::didGotPlayerID(int64_t id, bool showing, uint64_t slot, bool retry) {
  add("didGotPlayerID(" + std::to_string(id) + "," + std::to_string(showing) + "," + std::to_string(slot) + "," +
      std::to_string(retry) + ")");
  // Runs after the call has been recorded, so in a shared log the request comes before whatever
  // engine calls the answer causes. Without a live player it is only recorded.
  if (auto manager = player.lock()) manager->playWithPlayID(id, static_cast<int32_t>(slot));
}

void RecordingDelegate::didGotVideoReadyForVideoView(const VideoView& view, int64_t slot) {
  // The view itself is kept with its slot, because the recorded text names only the slot.
  views.emplace_back(slot, view);
  add("didGotVideoReadyForVideoView(" + std::to_string(slot) + ")");
}

void RecordingDelegate::didVideoStartToRenderForPlayerID(int64_t id, const VideoView& view, int64_t slot) {
  views.emplace_back(slot, view);
  add("didVideoStartToRender(" + std::to_string(id) + "," + std::to_string(slot) + ")");
}

void RecordingDelegate::didLostPlayerVideoView(const VideoView& view, int32_t slot) {
  views.emplace_back(slot, view);
  add("didLostPlayerVideoView(" + std::to_string(slot) + ")");
}

void RecordingDelegate::didNeedRecoverPlay(int32_t slot, const VideoView& view, bool playing) {
  views.emplace_back(slot, view);
  // Writes whether a view was handed over, since the call can also come without one.
  add("didNeedRecoverPlay(" + std::to_string(slot) + "," + (view ? "view" : "none") + "," + std::to_string(playing) +
      ")");
}

void RecordingDelegate::didDisconnectCASSessionWithDict(const platform::UserInfo& dict) {
  // The whole dictionary is kept for the test to look into; the text below carries none of it.
  disconnects.push_back(dict);
  add("didDisconnectCASSessionWithDict");
}

void RecordingDelegate::didEnableVideoPlayer(const VideoView& view, int64_t slot) {
  views.emplace_back(slot, view);
  add("didEnableVideoPlayer(" + std::to_string(slot) + ")");
}

// ---- NotificationLog ----------------------------------------------------------------------------------

// ---- Records -------------------------------------------------------------------------------------------

std::shared_ptr<const UserItem> user(const std::string& id, const std::string& name) {
  auto u = std::make_shared<UserItem>();
  u->userID = id;
  // Without a given name one is made from the ID: user("7") is called "user7".
  u->userName = name.empty() ? "user" + id : name;
  return u;
}

std::shared_ptr<const QVMicItem> mic(int16_t slot, const std::string& performerId, const std::string& roomId,
                                     const std::optional<std::string>& fms) {
  auto m = std::make_shared<QVMicItem>();
  m->micIndex = slot;
  // An empty ID leaves the microphone with no performer at all, which is not the same as a
  // performer whose ID is "0".
  if (!performerId.empty()) {
    // user() hands out a const record, so a copy is made to get one that can be changed.
    auto performer = std::make_shared<UserItem>(*user(performerId));
    m->speakUserItem = performer;
  }
  // Channel IDs follow from the slot, so a mix-up is easy to see in the log: slot 2 has audio
  // 100002 and video 200002.
  m->audioChannelID = std::to_string(100000 + slot);
  m->videoChannelID = std::to_string(200000 + slot);
  m->roomId = roomId;
  m->fmsAddr = fms;
  return m;
}

MediaConfigItem config(int32_t slot, float width, float height) {
  MediaConfigItem c;
  c.micIndex = slot;
  c.videoWidth = width;
  c.videoHeight = height;
  c.videoFramesPerSecond = 15;
  c.audioSampleRate = 48000;
  c.audioChannels = 2;
  return c;
}

std::shared_ptr<QVRoomItem> room(const std::string& id, const std::string& name, bool withServer) {
  auto r = std::make_shared<QVRoomItem>();
  r->roomId = id;
  r->roomName = name;
  r->roomIcon = "http://pic/" + id + ".png";
  // Without a server casSvrItem stays empty, which gives a room that has information but nothing
  // to connect to.
  if (withServer) {
    SvrItem s;
    s.svrAddr = "127.0.0.1";
    s.svrPort = "9100";
    r->casSvrItem = s;
  }
  return r;
}

}  // namespace livetest
