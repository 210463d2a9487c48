// Date objects of scripts: made for now, for a time in milliseconds or from local date
// parts, and read back in local time (clocks are a favourite of screen-saver movies).
#include "platform/flash/Avm1Convert.h"
#include "platform/flash/Avm1Interpreter.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace swf::avm1 {
namespace {

using Args = std::vector<Value>;

// Reads the stored millisecond time of `self` as a QDateTime in local time; a `self` that is not
// an object reads as time 0, the epoch.
QDateTime LocalTime(const Value& self)
{
    const Object* date = self.AsObject();
    return QDateTime::fromMSecsSinceEpoch(date ? static_cast<qint64>(date->time) : 0);
}

// Ignores the `self` it is given and builds its own Date object. Its prototype is found at each
// call by looking up "Date" and then "prototype" through `vm.Global()`, so the object gets
// whatever the global Date holds at that moment.
Value DateConstructor(Interpreter& vm, const Value&, Args& args)
{
    Object* date = vm.NewObject(Object::Kind::Date);
    date->prototype = vm.GetMember(vm.GetMember(vm.Global(), "Date"), "prototype").AsObject();
    if (args.empty()) {
        date->time = static_cast<double>(QDateTime::currentMSecsSinceEpoch());
    } else if (args.size() == 1) {
        const double time = vm.ToNumber(args[0]);
        // Infinities and NaN give 0, and finite times are clamped to plus or minus 8.64e15 ms, so
        // 1e16 becomes 8.64e15.
        date->time = std::isfinite(time) ? std::clamp(time, -8.64e15, 8.64e15) : 0;
    } else {
        // Year, month (0-based), then day, hours, minutes, seconds, milliseconds.
        int parts[7] = {1970, 0, 1, 0, 0, 0, 0};
        // Arguments past the seventh are ignored, and missing ones keep the defaults above; new
        // Date(2000, 13) keeps day 1 and midnight.
        for (size_t i = 0; i < args.size() && i < 7; ++i)
            parts[i] = ClampToInt(vm.ToNumber(args[i]));
        // Only the year is clamped; months and days roll over through addMonths and addDays. Month
        // 13 of 2000 becomes February 2001, and day 0 steps back one day to the last day of the
        // previous month.
        const QDate day = QDate(std::clamp(parts[0], -9999, 9999), 1, 1).addMonths(parts[1]).addDays(parts[2] - 1);
        const QDateTime local(day, QTime(0, 0));
        // The time of day is added as plain milliseconds in doubles, so 25 hours carries into the
        // next day and parts up to 1e9 cannot overflow.
        date->time = static_cast<double>(local.toMSecsSinceEpoch()) +
                     ((static_cast<double>(parts[3]) * 60 + parts[4]) * 60 + parts[5]) * 1000 + parts[6];
    }
    return date;
}

// One native per getter, with `Part` chosen at compile time and applied to the local time of
// `self`; its int becomes the script value.
template <int (*Part)(const QDateTime&)>
Value DatePart(Interpreter&, const Value& self, Args&)
{
    return Part(LocalTime(self));
}

int FullYear(const QDateTime& t) { return t.date().year(); }
int Year(const QDateTime& t) { return t.date().year() - 1900; }
int Month(const QDateTime& t) { return t.date().month() - 1; }
int Day(const QDateTime& t) { return t.date().day(); }
// Qt numbers Monday 1 to Sunday 7, and modulo 7 maps Sunday to 0 while Monday stays 1.
int Weekday(const QDateTime& t) { return t.date().dayOfWeek() % 7; }  // Sunday is 0
int Hours(const QDateTime& t) { return t.time().hour(); }
int Minutes(const QDateTime& t) { return t.time().minute(); }
int Seconds(const QDateTime& t) { return t.time().second(); }
int Milliseconds(const QDateTime& t) { return t.time().msec(); }
// Qt gives seconds east of UTC and the result is minutes west, so UTC+2 gives 7200 and then -120.
int TimezoneOffset(const QDateTime& t) { return -t.offsetFromUtc() / 60; }

// Serves both getTime and valueOf; a `self` that is not an object gives 0.
Value GetTime(Interpreter&, const Value& self, Args&)
{
    const Object* date = self.AsObject();
    return date ? date->time : 0.0;
}

Value DateToString(Interpreter& vm, const Value& self, Args&)
{
    return vm.NewString(vm.ToString(self));
}

// Wraps `function` in a native object and stores it as a named member of `owner`.
void Define(Interpreter& vm, Object* owner, const char* name, NativeFunction function)
{
    vm.SetMember(owner, name, vm.NewNative(function));
}

}  // namespace

void InstallDate(Interpreter& vm, Object* global)
{
    Object* constructor = vm.NewNative(DateConstructor);
    Object* prototype = vm.NewObject();
    vm.SetMember(constructor, "prototype", prototype);
    vm.SetMember(global, "Date", constructor);
    Define(vm, prototype, "getTime", GetTime);
    Define(vm, prototype, "valueOf", GetTime);
    Define(vm, prototype, "getFullYear", DatePart<FullYear>);
    Define(vm, prototype, "getYear", DatePart<Year>);
    Define(vm, prototype, "getMonth", DatePart<Month>);
    Define(vm, prototype, "getDate", DatePart<Day>);
    Define(vm, prototype, "getDay", DatePart<Weekday>);
    Define(vm, prototype, "getHours", DatePart<Hours>);
    Define(vm, prototype, "getMinutes", DatePart<Minutes>);
    Define(vm, prototype, "getSeconds", DatePart<Seconds>);
    Define(vm, prototype, "getMilliseconds", DatePart<Milliseconds>);
    Define(vm, prototype, "getTimezoneOffset", DatePart<TimezoneOffset>);
    Define(vm, prototype, "toString", DateToString);
}

}  // namespace swf::avm1
