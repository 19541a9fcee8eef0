#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "binding/lua_value.h"
#include "engine/native/value.h"
#include "engine/scene/scene_object.h"

namespace torvane {

// Locates an Android phone once for each request, through the AMap SDK. Main thread only; what Java reports on its own
// threads is handed over through the dispatcher. Coordinates are never logged.
class LocationManage {
public:
    static LocationManage& GetInstance();

    // Ends the running request, asks the user for the permission if need be, and calls `handler` once: with
    // "latitude,longitude,province,city,district", or with "0,0" after any failure.
    void StartLocation(LuaFunctionHandle handler);
    // The running request's function is never called.
    void EndLocation();

    // From now on each result is written into the object's label: the city if the object is named "city", and otherwise
    // the province and the city.
    void UpdateLocation(Ref<SceneObject> label);

    // Of the last result. The longitude comes first, and is what JD stands for.
    const std::array<std::optional<std::string>, 2>& GetIndex() const { return latitude_longitude; }
    std::string GetJD() const { return latitude_longitude[0].value_or("0"); }
    std::string GetWD() const { return latitude_longitude[1].value_or("0"); }
    const std::string& GetCity() const { return place.City; }
    const std::string& GetProvince() const { return place.Province; }

private:
    struct Place {
        std::string State, Province, City, District;
    };
    // What the SDK reported, read on its own thread.
    struct Report {
        std::optional<std::string> failure;
        Place place;
        double latitude = 0, longitude = 0;
    };
    static Report Read(const JavaObject& location);

    bool IsRunning(uint32_t request) const { return !locationCompleted && request == locationRequestId; }
    void AskPermission();
    void OnPermission(uint32_t request, const std::string& permission, bool granted);
    void StartNative();
    void OnReport(uint32_t request, const Report& report);
    void FillLabels() const;
    void Fallback(const std::string& reason);
    void Finish(const std::string& value);

    LuaFunctionHandle getLatLngHandler;
    JavaObject mLocationClient;
    JavaObject amap;  // the listener
    bool locationCompleted = false;
    uint32_t locationRequestId = 0;  // tells the answers of the running request from late ones
    std::set<std::string> pendingLocationPermissions;
    std::vector<Ref<SceneObject>> allLocation_Text;
    Place place;
    std::array<std::optional<std::string>, 2> latitude_longitude;
};

}  // namespace torvane
