#pragma once

// The platform's services, declared for headers that only hold pointers to them.
namespace platform {
class Dispatcher;
class Http;
class Storage;
class SecretStore;
class LocationSensor;
class SystemLinks;
class Receipts;
class Notifier;
class WebView;
class ShareBridge;
class MediaPicker;
class DesktopMediaPicker;
class JpegEncoder;
class PictureDecoder;
class Device;
class WorkerThread;
} // namespace platform
