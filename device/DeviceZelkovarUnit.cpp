// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/DeviceZelkovarUnit.h"

#include <algorithm>
#include <chrono>

#include "platform/System.h"

namespace vantorel {

int BitStringLength(int pinCount) {
  return (pinCount - 1) / 8 + 1;
}

TDevice::TDevice() : Base_(std::make_unique<TBase>()), Port_(&Base_->Port()) {}

TDevice::~TDevice() {
  ResetOutputs();
}

void TDevice::SetLogger(TOnMessage logger) {
  Base_->OnMessage = std::move(logger);
}

void TDevice::SetHomeDir(const std::string &homeDir) {
  SetPackageTableDirs({homeDir});
}

void TDevice::SetPackageTableDirs(std::vector<std::string> dirs) {
  Base_->PackageTableDirs = std::move(dirs);
}

void TDevice::Log(const std::string &text) const {
  if (Base_->OnMessage) Base_->OnMessage(text);
}

void TDevice::Rescan() {
  DeviceName_.clear();
  OwedReplyBytes_ = 0;
  SelectedPackage_.clear();
  Base_->Scan();
}

bool TDevice::IsReady() {
  return !DeviceName_.empty() || SelectFirstFound();
}

bool TDevice::SelectFirstFound() {
  const TLine *line = Base_->FoundLine(0);
  if (line == nullptr) return false;
  DeviceName_ = line->DeviceName;
  return true;
}

TLine *TDevice::SelectedLine() const {
  if (DeviceName_.empty()) return nullptr;
  return Base_->FindLineByDevice(DeviceName_);
}

const TKorpus *TDevice::SelectedKorpus() const {
  TLine *line = SelectedLine();
  if (line == nullptr || SelectedPackage_.empty()) return nullptr;
  return line->FindPackage(SelectedPackage_);
}

bool TDevice::SupportsPackage(const std::string &packageName) {
  TLine *line = SelectedLine();
  return line != nullptr && line->HasPackage(packageName);
}

bool TDevice::SelectPackage(const std::string &packageName) {
  if (!SupportsPackage(packageName)) return false;
  SelectedPackage_ = packageName;
  return true;
}

std::int32_t TDevice::PackagePinCount() {
  const TKorpus *korpus = SelectedKorpus();
  return korpus == nullptr ? 0 : korpus->PinCount;
}

void TDevice::GetRoute(massivinteger &route) {
  const TKorpus *korpus = SelectedKorpus();
  if (korpus == nullptr) {
    route.clear();
  } else {
    route = korpus->Route;
  }
}

TTestModeEntry TDevice::EnterTestMode(const std::string &packageName) {
  Rescan();
  if (!IsReady()) {
    Log("Не могу запустить режим тестирования, устройство не готово");
    return TTestModeEntry::NoTester;
  }
  if (!SelectPackage(packageName)) {
    Log("Не могу запустить режим тестирования, устройство не поддерживает такой корпус");
    return TTestModeEntry::PackageNotSupported;
  }
  return TTestModeEntry::Ready;
}

bool TDevice::OpenLinkTesterPort() {
  return Port_->OpenDevice(LinkPort_, LinkDevice_) != TDeviceOpen::Elsewhere;
}

void TDevice::ReportLinkTesterGone() const {
  Log("Тестер " + LinkTester_ + " на " + LinkPort_ + " (" + LinkDevice_.Path +
      ") больше не доступен: порт отключён или ведёт к другому устройству.");
}

void TDevice::OpenLink() {
  LinkPort_.clear();
  LinkDevice_ = {};
  LinkTester_.clear();
  if (const TLine *line = SelectedLine()) {
    LinkPort_ = line->PortName;
    LinkDevice_ = line->PortDevice;
    LinkTester_ = line->DeviceName;
  }
  LinkOpen_ = true;
  if (!LinkPort_.empty() && !OpenLinkTesterPort()) ReportLinkTesterGone();
}

void TDevice::CloseLink() {
  if (!LinkOpen_) return;
  if (!LinkPort_.empty()) Port_->CloseCOMPort(LinkPort_);
  LinkOpen_ = false;
}

void TDevice::SendDirections(const std::string &bits) {
  Port_->SendByte(LinkPort_, wire::kDirections);
  Port_->SendText(LinkPort_, bits);
}

void TDevice::SendLevels(const std::string &bits) {
  Port_->SendByte(LinkPort_, wire::kLevels);
  Port_->SendText(LinkPort_, bits);
}

void TDevice::PayOwedBytes(std::size_t count) {
  OwedReplyBytes_ -= std::min(OwedReplyBytes_, count);
}

void TDevice::SettleWaitingInput() {
  if (OwedReplyBytes_ > 0 && std::chrono::steady_clock::now() - OwedSince_ >
                                 std::chrono::milliseconds(wire::kLateReplyLimitMs)) {
    OwedReplyBytes_ = 0;
  }
  std::string waiting;
  while (OwedReplyBytes_ > 0 && Port_->ReadText(LinkPort_, waiting, wire::kReadMax) > 0)
    PayOwedBytes(waiting.size());
  // Beyond what was owed nothing waiting can be a reply to anything.
  Port_->DiscardInput(LinkPort_);
}

void TDevice::ReadPins(std::string &reply) {
  using Clock = std::chrono::steady_clock;
  const auto expected = static_cast<std::size_t>(BitStringLength(PackagePinCount()));
  SettleWaitingInput();
  const std::size_t owed = OwedReplyBytes_;
  Port_->SendByte(LinkPort_, wire::kReadPins);
  const auto sent = Clock::now();
  const auto deadline = sent + std::chrono::milliseconds(wire::kReadPatienceMs);
  SleepMs(wire::kReadWaitMs);
  // What earlier reads are owed comes first; this read's reply follows it.
  const auto limit = owed + wire::kReadMax;
  std::string received;
  Port_->ReadText(LinkPort_, received, static_cast<int>(limit));
  // A reply still short may be held back by a USB adapter: keep collecting until it is whole.
  while (received.size() < owed + expected && Clock::now() < deadline && Port_->IsOpen(LinkPort_)) {
    SleepMs(1);
    std::string more;
    Port_->ReadText(LinkPort_, more, static_cast<int>(limit - received.size()));
    received += more;
  }
  const std::size_t paid = std::min(owed, received.size());
  PayOwedBytes(paid);
  reply = received.substr(paid);
  if (reply.size() < expected) {
    // The rest of this reply may still come; it must not count for the next read.
    OwedReplyBytes_ =
        std::min<std::size_t>(OwedReplyBytes_ + expected - reply.size(), wire::kReadMax);
    OwedSince_ = sent;
  } else if (reply.size() > expected) {
    // More than a reply: the tester is out of step; nothing it still sends is counted on.
    OwedReplyBytes_ = 0;
  }
}

void TDevice::Exchange(const std::string &directions, const std::string &levels,
                       std::string &reply) {
  OpenLink();
  SendDirections(directions);
  SendLevels(levels);
  ReadPins(reply);
  CloseLink();
}

void TDevice::ResetOutputs() {
  if (DeviceName_.empty() || LinkPort_.empty()) return;
  // Inside a link the port is open on the tester already, or the link's open has told.
  if (!OpenLinkTesterPort() && !LinkOpen_) ReportLinkTesterGone();
  Port_->SendByte(LinkPort_, wire::kReset);
  Port_->CloseCOMPort(LinkPort_);
}

}  // namespace vantorel
