#include "device/DeviceZelkovarUnit.h"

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
  Base_->HomeDir = homeDir;
}

void TDevice::Log(const std::string &text) const {
  if (Base_->OnMessage) Base_->OnMessage(text);
}

void TDevice::Rescan() {
  DeviceName_.clear();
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

void TDevice::ReadPins(std::string &reply) {
  using Clock = std::chrono::steady_clock;
  const auto expected = static_cast<std::size_t>(BitStringLength(PackagePinCount()));
  // A reply that missed an earlier read's window may be waiting; it is not this one's.
  Port_->DiscardInput(LinkPort_);
  Port_->SendByte(LinkPort_, wire::kReadPins);
  const auto deadline = Clock::now() + std::chrono::milliseconds(wire::kReadPatienceMs);
  SleepMs(wire::kReadWaitMs);
  reply.clear();
  Port_->ReadText(LinkPort_, reply, wire::kReadMax);
  // A reply still short may be held back by a USB adapter: keep collecting until it is whole.
  while (reply.size() < expected && Clock::now() < deadline && Port_->IsOpen(LinkPort_)) {
    SleepMs(1);
    std::string more;
    Port_->ReadText(LinkPort_, more, wire::kReadMax - static_cast<int>(reply.size()));
    reply += more;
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
